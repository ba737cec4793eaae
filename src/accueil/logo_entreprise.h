#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>

class QWidget;

// Downloads the firm's logo (preference `logo`, a full address) as "logo.<ext>" into the "img"
// folder of the documents, which the documents of the other screens read. Only an answer that
// decodes as an image replaces the logo. Never fails: errors go to the log.
QCoro::Task<> checkAndDownloadLogo(QPointer<QWidget> ecran);

// ".jpg", ".jpeg" or ".png" from the address's end, case ignored.
QString extensionLogo(const QString& adresse);
