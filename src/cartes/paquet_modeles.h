#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

#include "cartes/modeles_carte.h"
#include "cartes/options_carte.h"
#include "cartes/profil_carte.h"

class PreferencesStore;
class QWidget;
struct EtatCarte;

// A firm's templates with their background pictures in one JSON text, to move them to another
// installation through a file or the firm's account. The pupil card is one family, the worker and
// subscriber cards the other.
namespace cartes {
QString typePaquet(GenreCarte genre);  // "meruva_card_templates" or "meruva_service_templates"
QString kindPaquet(GenreCarte genre);  // the server's "ecole" or "service"

// The bundle of these templates: each background that is there travels once under its base name. Throws
// when a background cannot be read. Pure work, safe on any thread.
QByteArray construirePaquet(const QList<CustomTemplate>& templates, GenreCarte genre);
struct PaquetLu {
  QList<CustomTemplate> templates;  // with new ids and the written pictures' paths
  int imagesEcrites = 0;
};
// Writes the bundle's pictures to `dossier` as "imp_<stamp>_<n>_<name>" and reads its templates. Throws
// "Données de modèles invalides" for a text of another kind; a bad "templates" member throws after the
// pictures were written. Safe on any thread.
PaquetLu lirePaquet(const QByteArray& texte, GenreCarte genre, const QString& dossier, qint64 stampMs);

// The screen's operations, off the interface thread for the heavy part.
QCoro::Task<QByteArray> buildBundleJson(QList<CustomTemplate> templates, GenreCarte genre);
// Appends the bundle's templates to the design and saves them when any came; gives their number.
QCoro::Task<int> applyBundleJson(QPointer<QWidget> ecran, EtatCarte* etat, QByteArray texte,
                                 PreferencesStore* prefs);

// The platform's dialogs; tests answer a path or cancel (empty).
using DialogueEnregistrerPaquet = std::function<QCoro::Task<QString>(QWidget* parent, QString nomPropose)>;
using DialogueOuvrirPaquet = std::function<QCoro::Task<QString>(QWidget* parent)>;
void setDialoguesPaquet(DialogueEnregistrerPaquet enregistrer, DialogueOuvrirPaquet ouvrir);
// "modeles_cartes_yyMMdd_HHmm.meruva" by the clock.
QString nomPaquetPropose();

// How the screen reaches the firm's account (the school data service of the card's sector).
struct ServeurPaquets {
  std::function<QCoro::Task<QString>(QString kind)> telecharger;
  std::function<QCoro::Task<>(QString bundle, QString kind)> envoyer;
};

// Each reports through the screen's messages and never fails.
QCoro::Task<> exportTemplates(QPointer<QWidget> ecran, EtatCarte* etat, DireCarte dire);
QCoro::Task<> importTemplates(QPointer<QWidget> ecran, EtatCarte* etat, PreferencesStore* prefs,
                              DireCarte dire);
QCoro::Task<> exportTemplatesServer(QPointer<QWidget> ecran, EtatCarte* etat, ServeurPaquets serveur,
                                    DireCarte dire);
QCoro::Task<> importTemplatesServer(QPointer<QWidget> ecran, EtatCarte* etat, PreferencesStore* prefs,
                                    ServeurPaquets serveur, DireCarte dire);
}  // namespace cartes
