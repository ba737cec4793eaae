#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QString>

class QWidget;

// What fetching the logo gave: the file written, or why not (the HTTP status when the server
// answered with another one than 200, else an error text).
struct TelechargementLogo {
  int statutHttp = 0;
  QString fichier;
  QString erreur;
  bool ok() const { return !fichier.isEmpty(); }
  // Why the logo was not replaced, as the homes show it: the HTTP status, else the failure; empty
  // once it was.
  QString echec() const;
};

// Downloads the logo at `adresse` as "logo.<ext>" into the "img" folder of the documents, which the
// documents of every screen read. Only an answer that decodes as an image replaces the logo, and the
// other copies go only once it is in place. Never throws.
QCoro::Task<TelechargementLogo> telechargerLogo(QString adresse);

// The same for the preference `logo` (a full address), with a message on the screen when it is
// replaced. Never fails: errors go to the log.
QCoro::Task<> checkAndDownloadLogo(QPointer<QWidget> ecran);

// ".jpg", ".jpeg" or ".png" from the address's end, case ignored.
QString extensionLogo(const QString& adresse);
