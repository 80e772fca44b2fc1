// The staff page "Студенты": the students of the group chosen in the groups combo, the groups
// themselves, and the commands on one student's account.
#include "AppState.h"
#include "MainForm.h"
#include "Workspace.h"

#include "engine/kvr_objects.h"
#include "platform/data/ADOQuery.h"
#include "toolkit/RgnCtrls.h"

namespace ortelan {

void TForm1::GroupsComboChange(TRgnObject* /*Sender*/)
{
    TWorkWnd* wnd = WorkWnd.get();
    TRgnComboBox* combo = wnd ? wnd->GroupsCombo.get() : nullptr;
    TKVRDBRecordListBox* box = wnd ? wnd->StudentsList.get() : nullptr;
    auto* query = box ? dynamic_cast<TADOQuery*>(box->List()->GetDataSet()) : nullptr;
    if (!combo || !query)
        return;
    query->Close();
    query->Parameters.ParamByName(QStringLiteral("id_group")).SetInteger(combo->GetValue().toInt());
    query->Open();
    Screen().UpdateObject(box->List());
}

void TForm1::GroupsComboRefresh(TRgnObject* /*Sender*/)
{
    ReloadGroupsCombo();
}

void TForm1::ReloadGroupsCombo()
{
    TWorkWnd* wnd = WorkWnd.get();
    TRgnComboBox* combo = wnd ? wnd->GroupsCombo.get() : nullptr;
    if (!combo)
        return;
    const QString selected = combo->GetSelectedText();
    TADOQuery query(&MainConnection);
    query.SetSQL(QStringLiteral("SELECT id, gname FROM groups order by cdate desc, gname"));
    combo->LoadFromDataSet(query, QStringLiteral("id"), QStringLiteral("gname"));
    combo->SelectText(selected);
}

// FIXME: the group and student commands; until then these handlers do nothing.
void TForm1::ShowAddGroup(TRgnObject* /*Sender*/) {}
void TForm1::ShowEditGroup(TRgnObject* /*Sender*/) {}
void TForm1::DeleteGroup(TRgnObject* /*Sender*/) {}
void TForm1::ShowStudentPersonalData(TRgnObject* /*Sender*/, int /*RecNo*/) {}
void TForm1::ToggleStudentLock(TRgnObject* /*Sender*/) {}
void TForm1::ResetStudentPassword(TRgnObject* /*Sender*/) {}
void TForm1::ShowMoveStudent(TRgnObject* /*Sender*/) {}
void TForm1::FindStudents(TRgnObject* /*Sender*/) {}
void TForm1::ImportStudents(TRgnObject* /*Sender*/) {}

} // namespace ortelan
