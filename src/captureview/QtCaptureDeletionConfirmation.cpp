#include "captureview/QtCaptureDeletionConfirmation.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

namespace tulvo {

void QtCaptureDeletionConfirmation::confirm(const CaptureDeletion::Confirmation& confirmation,
                                            std::function<void(CaptureDeletion::Reply)> answer)
{
    auto* box = new QMessageBox(QMessageBox::Warning, QString(), confirmation.message);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setInformativeText(confirmation.informativeText);
    QPushButton* trash = box->addButton(confirmation.trashButton, QMessageBox::AcceptRole);
    box->addButton(confirmation.cancelButton, QMessageBox::RejectRole);
    box->setDefaultButton(trash);
    auto* suppress = new QCheckBox(confirmation.suppressionLabel, box);
    box->setCheckBox(suppress);
    // Closing the box any other way (Escape, the window's close button) cancels.
    QObject::connect(box, &QMessageBox::finished, box, [box, trash, suppress, answer = std::move(answer)] {
        answer(CaptureDeletion::Reply{box->clickedButton() == trash, suppress->isChecked()});
    });
    box->open();
}

} // namespace tulvo
