#pragma once
// The role's pages in the work window: which pages a role code gets, the one recipe by which every
// list of a page is built, and the work window that keeps the pages' lists, combo boxes and queries for
// the life of the run. TForm1::BuildRoleWorkspace (Workspace.cpp) builds them once after the sign-in.
#include "toolkit/RgnWindow.h"

#include "platform/data/ADOQuery.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace ortelan {

class TForm1;
class TKVRDBRecordListBox;
class TRgnButton;
class TRgnToolBar;
class TRgnCheckBox;
class TRgnComboBox;
class TRgnPageControl;
class TRgnPagePanel;

// The pages in the order the page control shows them.
enum class TWorkPage {
    Faculties,          // "Факультеты и специальности"
    Students,           // "Студенты"
    Curriculum,         // "Дисциплины" (staff)
    AcadDif,            // "Академическая разница" (staff)
    StudentDisciplines, // "Дисциплины" (student)
    Session,            // "Текущая сессия"
    Debt,               // "Академическая задолженность"
    StudentAcadDif,     // "Академическая разница" (student)
    Tests,              // "Тесты"
    Import,             // "Импорт"
    Admin,              // "Администрирование"
};

[[nodiscard]] QString PageCaption(TWorkPage Page);

// The pages of a role code, in order. Codes compare exactly, letter case included. The six known codes
// are "ADM", "MET", "KVRDIR", "BUH", "CON" and "STU"; any other code (an empty one too) gets no page:
// an account without a known role must not reach the student administration. HasAcadDif is asked only
// for "STU": it decides the student's page of the academic difference.
[[nodiscard]] std::vector<TWorkPage> PagesOfRole(const QString& Role, const std::function<bool()>& HasAcadDif);

namespace detail {
// The queries bound to the work window's lists. A base of TWorkWnd named before the window itself, so
// it is destroyed after the window's children: no list outlives the query it shows.
class TWorkQueries {
protected:
    std::vector<std::unique_ptr<TADOQuery>> FQueries;
};
} // namespace detail

// The work window: the page control and, per page, the lists and combo boxes its handlers use.
class TWorkWnd : private detail::TWorkQueries, public TRgnWindow {
public:
    WeakRef<TRgnPageControl> PageControl;

    // "Факультеты и специальности" and "Студенты".
    WeakRef<TKVRDBRecordListBox> FacultiesList;
    WeakRef<TKVRDBRecordListBox> StudentsList;
    WeakRef<TKVRDBRecordListBox> StudentMarksList;
    WeakRef<TRgnComboBox> GroupsCombo;
    // The staff pages of curriculum, academic difference, tests and import; the student pages reuse
    // PositionsList, FilesList, AcadDifList and AcadDifTestsList (a run builds one kind or the other).
    WeakRef<TKVRDBRecordListBox> PositionsList;
    WeakRef<TKVRDBRecordListBox> FilesList;
    WeakRef<TKVRDBRecordListBox> PositionTestsList;
    WeakRef<TKVRDBRecordListBox> AcadDifList;
    WeakRef<TKVRDBRecordListBox> AcadDifDisciplinesList;
    WeakRef<TKVRDBRecordListBox> AcadDifTestsList;
    WeakRef<TKVRDBRecordListBox> TestsList;
    WeakRef<TRgnComboBox> FacultiesCombo;
    WeakRef<TRgnCheckBox> CheckModeBox;
    // The student pages.
    WeakRef<TKVRDBRecordListBox> SessionPositionsList;
    WeakRef<TKVRDBRecordListBox> SessionFilesList;
    WeakRef<TKVRDBRecordListBox> SessionTestsList;
    WeakRef<TKVRDBRecordListBox> DebtPositionsList;
    WeakRef<TKVRDBRecordListBox> DebtFilesList;
    WeakRef<TKVRDBRecordListBox> DebtTestsList;

    // A query on Conn without owner of its own: it lives as long as this window.
    TADOQuery& NewQuery(TADOConnection& Conn);

protected:
    TWorkWnd(int AWidth, int AHeight, int ARoundX, int ARoundY, int AKind)
        : TRgnWindow(AWidth, AHeight, ARoundX, ARoundY, AKind)
    {
    }
};

// One list column: the dataset field, its title and its width in pixels.
struct TListColumn {
    QString Field;
    QString Title;
    int Width = 0;
};

// The recipe every list of the pages is built by. The constructor makes the record-list box with its
// tool-bar colours; then, in this order, the page re-targets, deletes or appends tool-bar buttons, binds
// the query and its columns, assigns the record events, and Finish opens the query and puts the box on
// its page. Parameters of the statement named in IntParams are typed as integers and start NULL.
class TListRecipe {
public:
    TListRecipe(TWorkWnd& Wnd, int Width, int Height, int Left, int Top);
    ~TListRecipe();
    TListRecipe(const TListRecipe&) = delete;
    TListRecipe& operator=(const TListRecipe&) = delete;

    [[nodiscard]] TKVRDBRecordListBox& Box() const { return *FBoxRef; }

    // Creates the four standard buttons (add, edit, delete, refresh).
    TListRecipe& StandardButtons();
    // The button at Index now: a new glyph file of the image folder (empty keeps the standard one), the
    // hint and the click.
    TListRecipe& Retarget(int Index, const QString& Glyph, const QString& Hint, std::function<void(TRgnObject*)> OnClick);
    // Deletes the button at Index; its right-hand neighbours move left.
    TListRecipe& Delete(int Index);
    // Appends a square button of the standard size and colours with a glyph of the image folder.
    TRgnButton& Extra(const QString& Glyph, const QString& Hint, std::function<void(TRgnObject*)> OnClick);

    // List font size 10 and row height 26; a new query of the window on Conn with Sql, bound to the list,
    // and the columns in order.
    TADOQuery& Bind(TADOConnection& Conn, const QString& Sql, const QStringList& IntParams,
                    const std::vector<TListColumn>& Columns);
    [[nodiscard]] TADOQuery& Query() const { return *FQuery; }

    // Opens the query (parameters not given stay NULL, so such a list starts empty), paints tool bar,
    // list and box, and adds the box to Page. The recipe is spent afterwards.
    TKVRDBRecordListBox& Finish(TRgnContainer& Page);

private:
    TWorkWnd& FWnd;
    ObjectPtr<TKVRDBRecordListBox> FBox;
    TKVRDBRecordListBox* FBoxRef = nullptr;
    TADOQuery* FQuery = nullptr;
};

// --- what the page builders share ---------------------------------------------------------------------------

// Colour of the tool-bar buttons the pages add.
extern const ARGB kButtonColor;

// A handler of the form as a widget event.
template <class... A>
auto Handler(TForm1& Form, void (TForm1::*Method)(TRgnObject*, A...))
{
    return [&Form, Method](TRgnObject* Sender, A... Args) { (Form.*Method)(Sender, Args...); };
}

// Paints a record-list box from its leaves up: built off the screen, its parts were painted before
// their content (rows, scroll-bar thumbs, tool-bar children) was complete.
void RepaintBox(TKVRDBRecordListBox& Box);

// A square button of the tool bar's button size, placed by hand at top 2, with a glyph of the image folder.
ObjectPtr<TRgnButton> MakeSquareButton(const TRgnToolBar& Bar, const QString& Glyph, const QString& Hint);

// The marks list ("Предметы и оценки") reopened for the student selected in the students list now (none:
// it is empty). Every command that changes that student calls it: the list never shows another
// student's marks. MarksPage.cpp.
void FollowSelectedStudent(TForm1& Form);

// The pages' builders: each puts its page's widgets on Page (PW x PH) and its lists into Wnd. Each lives
// in the file of the page's handlers.
void BuildCurriculumPage(TForm1& Form, TWorkWnd& Wnd, TRgnPagePanel& Page, int PW, int PH);     // CurriculumPage.cpp
void BuildAcadDifPage(TForm1& Form, TWorkWnd& Wnd, TRgnPagePanel& Page, int PW, int PH);        // AcadDifPage.cpp
void BuildTestsPage(TForm1& Form, TWorkWnd& Wnd, TRgnPagePanel& Page, int PW, int PH);          // TestsPage.cpp
void BuildImportPage(TForm1& Form, TWorkWnd& Wnd, TRgnPagePanel& Page, int PW, int PH);         // ImportPage.cpp
void BuildAdminPage(TForm1& Form, TWorkWnd& Wnd, TRgnPagePanel& Page, int PW, int PH);          // ImportPage.cpp
void BuildStudentDisciplinesPage(TForm1& Form, TWorkWnd& Wnd, TRgnPagePanel& Page, int PW, int PH); // StudentPages.cpp
void BuildSessionPage(TForm1& Form, TWorkWnd& Wnd, TRgnPagePanel& Page, int PW, int PH);        // StudentPages.cpp
void BuildDebtPage(TForm1& Form, TWorkWnd& Wnd, TRgnPagePanel& Page, int PW, int PH);           // StudentPages.cpp
void BuildStudentAcadDifPage(TForm1& Form, TWorkWnd& Wnd, TRgnPagePanel& Page, int PW, int PH); // StudentPages.cpp

} // namespace ortelan
