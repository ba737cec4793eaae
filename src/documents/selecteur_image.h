#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

// The platform's file-open dialog for one picture; tests put a recording fake in its place.
namespace selecteurImage {
using Choix = std::function<QCoro::Task<QString>(QWidget* parent)>;
// The chosen file, or empty when the user chose none.
QCoro::Task<QString> choisir(QWidget* parent);
// An empty function restores the dialog.
void setChoix(Choix choix);
// The platform's dialog for one existing file under `dossier`; empty when the user chose none.
QCoro::Task<QString> fichierParDialogue(QWidget* parent, QString titre, QString dossier, QString filtre);
}  // namespace selecteurImage

// Opens an address outside the application; only http and https addresses are opened. Tests record
// instead.
namespace ouvreurLien {
using Ouverture = std::function<bool(const QString& adresse)>;
bool ouvrir(const QString& adresse);
bool estWeb(const QString& adresse);
void setOuverture(Ouverture ouverture);

// Telephone, mail and chat links handed to the platform's applications; the answer is whether the
// platform could open it. Tests record instead.
using OuvertureExterne = std::function<bool(const QUrl& lien)>;
bool ouvrirExterne(const QUrl& lien);
void setOuvertureExterne(OuvertureExterne ouverture);
// "tel:" with the number unchanged.
QUrl lienAppel(const QString& tel);
// The click-to-chat address with the number as given.
QUrl lienWhatsApp(const QString& tel);
}  // namespace ouvreurLien
