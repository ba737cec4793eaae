#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QStringList>
#include <optional>

class QHBoxLayout;
class QLabel;
class QWidget;

// Small pieces shared by the expense screens.
namespace elementsDepenses {
// The brand title bar: a back arrow (named "retour"), the title, an optional second line (named
// "sousTitre"), the logo; `droite` receives the layout for further buttons.
QWidget* barre(QWidget* parent, const QString& titre, QLabel** sousTitre, QHBoxLayout** droite);
// A dialog with "Annuler" and the confirm button; true only for the confirm button.
QCoro::Task<bool> confirmer(QWidget* parent, QString titre, QString texte, QString libelleOk, bool danger);
// A message with one "OK" button.
QCoro::Task<> informer(QWidget* parent, QString titre, QString texte);
// A list to pick one line from; the index chosen, or nothing when dismissed. `sousTitres` may be
// shorter than the lines; an empty one shows nothing.
QCoro::Task<std::optional<int>> choisir(QWidget* parent, QString nom, QString titre, QStringList lignes,
                                        QStringList sousTitres = {});
// Shows a red notice on the screen.
void erreur(QWidget* ecran, const QString& texte, int dureeMs = 4000);
void info(QWidget* ecran, const QString& texte, int dureeMs = 4000);
}  // namespace elementsDepenses
