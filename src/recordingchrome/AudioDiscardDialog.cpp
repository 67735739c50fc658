#include "recordingchrome/AudioDiscardDialog.h"

#include "localization/Localizer.h"

#include <QMessageBox>
#include <QPushButton>

#include <utility>

namespace tulvo {

AudioDiscardDialog::AudioDiscardDialog(const Localizer& texts) : m_texts(texts) {}

AudioDiscardDialog::~AudioDiscardDialog()
{
    m_answers.clear();
    delete m_box.data();
}

void AudioDiscardDialog::ask(std::function<void(bool confirmed)> answer)
{
    m_answers.push_back(std::move(answer));
    if (m_box) {
        m_box->raise();
        m_box->activateWindow();
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Warning, QString(), m_texts.string("audio.discard.title"),
                                QMessageBox::NoButton);
    box->setInformativeText(m_texts.string("audio.discard.body"));
    QPushButton* confirm =
        box->addButton(m_texts.string("audio.discard.confirm"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(m_texts.string("common.cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // Above the recording's panel, which stays on top of every window.
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, box,
                     [this, box, confirm] { deliver(box->clickedButton() == confirm); });
    m_box = box;
    box->open();
    box->raise();
    box->activateWindow();
}

void AudioDiscardDialog::deliver(bool confirmed)
{
    m_box.clear();
    // An answer may ask again: the next question gets a box of its own.
    for (auto& answer : std::exchange(m_answers, {}))
        if (answer) answer(confirmed);
}

} // namespace tulvo
