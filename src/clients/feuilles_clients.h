#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class QDialog;
class QLineEdit;
class QVBoxLayout;
class QWidget;

// Sheets, questions and links shared by the customer and supplier registers.
namespace feuillesClients {
// A bottom sheet over the screen's window with its handle; `corps` receives the content. Shown by
// `montrer`, which sizes it to its content, at most 90 % of the window's height. A sheet whose fields
// are read once it has closed is not deleted on closing (`detruireALaFermeture`).
QDialog* feuille(QWidget* ecran, const QString& nom, QVBoxLayout** corps, bool detruireALaFermeture = true);
void montrer(QDialog* feuille, QWidget* ecran);
// A labelled one-line field added to `corps`.
QLineEdit* champ(QWidget* parent, QVBoxLayout* corps, const QString& libelle, const QString& nom);

// A question with two buttons; true only for `oui` (closing it otherwise is `non`).
QCoro::Task<bool> confirmer(QPointer<QWidget> ecran, QString nom, QString titre, QString texte, QString non,
                            QString oui, const char* roleOui);
// A message with one button.
QCoro::Task<> informer(QPointer<QWidget> ecran, QString nom, QString titre, QString texte, QString bouton);

// Telephone and chat links go through `ouvreurLien` (documents), which tests replace.
// A server page in the embedded browser when the build has one, else in the system browser.
void ouvrirPage(QWidget* ecran, const QUrl& lien);
}  // namespace feuillesClients
