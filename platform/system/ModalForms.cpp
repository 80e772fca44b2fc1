#include "ModalForms.h"

#include "Dialogs.h"

#include <QEventLoop>
#include <QWidget>

#include <utility>

namespace ortelan {
namespace {

ModalFormRunner& Installed()
{
    static ModalFormRunner runner;
    return runner;
}

} // namespace

ModalFormRunner SetModalFormRunner(ModalFormRunner Runner)
{
    return std::exchange(Installed(), std::move(Runner));
}

ScopedModalFormRunner::ScopedModalFormRunner(ModalFormRunner Runner)
    : m_previous(SetModalFormRunner(std::move(Runner)))
{
}

ScopedModalFormRunner::~ScopedModalFormRunner()
{
    SetModalFormRunner(std::move(m_previous));
}

int ModalRun::Run(QWidget& Form)
{
    m_result = mrNone;
    m_running = true;
    ModalLoopScope counted;
    // Ends the run also when a runner throws.
    struct Ending {
        ModalRun& run;
        QWidget& form;
        ~Ending()
        {
            run.m_running = false;
            run.m_loop = nullptr;
            form.hide();
        }
    } ending{*this, Form};
    Form.setWindowModality(Qt::ApplicationModal);
    Form.show();
    Form.activateWindow();
    // Copied: a runner may install another one while it runs.
    if (const ModalFormRunner runner = Installed()) {
        runner(Form);
    } else if (m_result == mrNone) {
        QEventLoop loop;
        m_loop = &loop;
        loop.exec();
    }
    return m_result;
}

void ModalRun::SetResult(int Result)
{
    m_result = Result;
    if (Result != mrNone && m_loop)
        m_loop->quit();
}

void ModalRun::Closed()
{
    if (!m_running)
        return;
    if (m_result == mrNone)
        m_result = mrCancel;
    if (m_loop)
        m_loop->quit();
}

} // namespace ortelan
