/*
 * Lists the school's options with the number of pupils in each, as table cells and as cards, and
 * lets the user add one or edit it under a section. lireComptes reads the head-counts into a map
 * keyed by option code, and cellules and carte then look their number up there through compte. A
 * row drawn before the counts are read therefore shows 0.
 */
#include "secteurs/ecole/options_screen.h"

#include <QDialog>

#include "core/en_texte.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "core/termes_secteur.h"

namespace optionsScreen {
namespace {
// The adding and the editing dialogs are both given this one description, so they offer the same
// sections.
NiveauParent section() {
  return {QStringLiteral("Section"),
          "section",
          "section",
          &EcoleDataService::getSections,
          QStringLiteral("choixSection"),
          QStringLiteral("Choisissez une section"),
          QStringLiteral("Aucune section disponible."),
          QStringLiteral("Options"),
          true,
          true};
}
}  // namespace
}  // namespace optionsScreen

OptionsScreen::OptionsScreen(QWidget* parent) : ListeEcoleScreen(parent) {
  setObjectName(QStringLiteral("OptionsScreen"));
  _data.refresh();
  // carte takes its word for a pupil from TermesSecteur, so the stored sector is set before the
  // list is built.
  TermesSecteur::setSecteur(PreferencesStore::instance().texte(QStringLiteral("secteur")));
  construire(
      {&EcoleDataService::getOptions,
       QStringLiteral("optionsEcole"),
       QStringLiteral("/meruva/mob/sync_options_ecole.php"),
       QStringLiteral("options_ecole"),
       QStringLiteral("Rechercher une option..."),
       QStringLiteral("Aucune option"),
       QStringLiteral("⚙"),
       QStringLiteral("Importer les Options"),
       QStringLiteral("Exporter les Options"),
       {QStringLiteral("nom"), QStringLiteral("code"), QStringLiteral("section")},
       {QStringLiteral("Nom"), QStringLiteral("Code"), QStringLiteral("Section"), QStringLiteral("Effectif")},
       QStringLiteral("Erreur de chargement : "),
       QStringLiteral("Êtes-vous sûr de vouloir supprimer cette option ?"),
       QStringLiteral("Options école synchronisées en ligne avec succès !")});
}

// The counts come in one map for all the options, and a code missing from it gets 0. The rows are
// taken by value so that they outlive the wait.
QCoro::Task<QList<OptionsScreen::Effectif>> OptionsScreen::fetchCountsForFrais(Rows lignes) {
  const QMap<QString, int> parOption = co_await _data.countApprenantsByOption();
  QList<Effectif> r;
  r.reserve(lignes.size());
  for (const Row& l : lignes) {
    const QString code = enTexte::champ(l, "code");
    r.append({code, parOption.value(code, 0)});
  }
  co_return r;
}

QCoro::Task<> OptionsScreen::lireComptes() {
  _effectifs = co_await fetchCountsForFrais(lignes());
  // Cleared only after the wait, so the old counts stay readable while the new ones load.
  _parCode.clear();
  for (const Effectif& e : _effectifs) _parCode.insert(e.code, e.count);
}

int OptionsScreen::compte(const Row& l) const { return _parCode.value(enTexte::champ(l, "code"), 0); }

QList<CelluleEcole> OptionsScreen::cellules(const Row& l) const {
  const int n = compte(l);
  return {{enTexte::champ(l, "nom"), true},
          {enTexte::champ(l, "code"), false, "discret"},
          {enTexte::champ(l, "section"), false, "discret"},
          {QString::number(n), false, n >= 1 ? "erreur" : ""}};
}

CarteEcole OptionsScreen::carte(const Row& l) const {
  const int n = compte(l);
  CarteEcole c;
  c.glyphe = QStringLiteral("⚙");
  // One pupil is enough for the red badge and the "erreur" role; with none, the badge is blue and
  // the count grey.
  c.badge = n >= 1 ? QColor(0xD3, 0x2F, 0x2F) : QColor(0x15, 0x65, 0xC0);
  c.titre = enTexte::champ(l, "nom");
  c.droite = enTexte::champ(l, "code");
  c.sous = QString::number(n) + QLatin1Char(' ') + TermesSecteur::etudiant() + QStringLiteral("(s)");
  c.roleSous = n >= 1 ? "erreur" : "discret";
  c.droiteSous = QStringLiteral("Section: ") + enTexte::champ(l, "section");
  return c;
}

QCoro::Task<bool> OptionsScreen::addFrais(QString nom, QString code, QString section) {
  return ajouterLigne(
      {{QStringLiteral("nom"), nom}, {QStringLiteral("code"), code}, {QStringLiteral("section"), section}});
}

// The code is not part of the change: it is the key by which the pupils are counted.
QCoro::Task<> OptionsScreen::updateFrais(qint64 id, QString nom, QString section) {
  return modifierLigne(id, {{QStringLiteral("nom"), nom}, {QStringLiteral("section"), section}});
}

void OptionsScreen::ouvrirAjout() {
  ouvrirAjoutSous(
      QStringLiteral("Ajouter une Option"), optionsScreen::section(),
      [this](QString nom, QString code, QString section) { return addFrais(nom, code, section); });
}

void OptionsScreen::ouvrirModification(const Row& ligne) {
  ouvrirModificationSous(
      ligne, QStringLiteral("Modifier option"), optionsScreen::section(),
      [this](qint64 id, QString nom, QString section) { return updateFrais(id, nom, section); });
}
