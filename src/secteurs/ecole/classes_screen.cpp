/*
 * Shows, counts and edits the classes through the list screen it derives from: the constructor
 * hands over the reader, table, sync path, wording and search fields, and the overrides add what
 * is specific to a class. Pupil counts travel apart from the rows: lireComptes fills _comptes by
 * row id, and cells and cards read that hash, so a row without an entry shows 0. The add and edit
 * forms come from the base and call back addClass and updateClass with the entered values.
 */
#include "secteurs/ecole/classes_screen.h"

#include <QDebug>
#include <QDialog>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "core/termes_secteur.h"
#include "ui/avis.h"

namespace classesScreen {
namespace {
// The initialiser is positional, so its order must follow the fields of NiveauParent. "optiona" is
// the class column that addClass and updateClass write.
NiveauParent option() {
  return {QStringLiteral("Option"),
          "option",
          "optiona",
          &EcoleDataService::getOptions,
          QStringLiteral("choixOption"),
          QStringLiteral("Choisissez une option"),
          QStringLiteral("Aucune option disponible."),
          QStringLiteral("Classes"),
          false,
          false};
}
}  // namespace
}  // namespace classesScreen

ClassesScreen::ClassesScreen(QWidget* parent) : ListeEcoleScreen(parent) {
  setObjectName(QStringLiteral("ClassesScreen"));
  _data.refresh();
  // The sector is set before construire because the strings below are built once, here, from the
  // TermesSecteur words.
  TermesSecteur::setSecteur(PreferencesStore::instance().texte(QStringLiteral("secteur")));
  construire(
      {&EcoleDataService::getClasses,
       QStringLiteral("classes"),
       QStringLiteral("/meruva/mob/sync_classes.php"),
       QStringLiteral("classes"),
       QStringLiteral("Rechercher une ") + TermesSecteur::classe() + QStringLiteral("..."),
       QStringLiteral("Aucune ") + TermesSecteur::classe().toLower(),
       QStringLiteral("🏫"),
       QStringLiteral("Importer les ") + TermesSecteur::classes(),
       QStringLiteral("Exporter les ") + TermesSecteur::classes(),
       {QStringLiteral("nom"), QStringLiteral("code")},
       {QStringLiteral("Nom"), QStringLiteral("Code"), QStringLiteral("Option"), QStringLiteral("Effectif")},
       QStringLiteral("Erreur de chargement : "),
       QStringLiteral("Êtes-vous sûr de vouloir supprimer cette ") + TermesSecteur::classeMin() +
           QStringLiteral(" ?"),
       TermesSecteur::classes() + QStringLiteral(" synchronisées en ligne avec succès !")});
}

QCoro::Task<int> ClassesScreen::getApprenantsCount(QString optiona, QString code) {
  auto& p = PreferencesStore::instance();
  try {
    // The await opens the database first; rawQuery below is a plain synchronous call.
    co_await DatabaseService::instance().database();
    const Rows r = DatabaseService::instance().rawQuery(
        QStringLiteral("SELECT COUNT(*) AS n FROM apprenants WHERE optiona=? AND classe=? AND idm=? AND "
                       "id_suc=? AND status=0"),
        {optiona, code, p.texte(QStringLiteral("idm"), QStringLiteral("no")),
         p.texte(QStringLiteral("idsuc"), QStringLiteral("no"))});
    co_return r.isEmpty() ? 0 : r.first().value(QStringLiteral("n")).toInt();
  } catch (const std::exception& e) {
    // A failed read is logged and falls through to the final 0, so the caller cannot tell it from
    // an empty class.
    qWarning().noquote() << QStringLiteral("Erreur lors de la récupération des apprenants: ") +
                                texteErreur(e);
  }
  co_return 0;
}

// Every class's count in one grouped read, the same condition as getApprenantsCount.
QCoro::Task<> ClassesScreen::lireComptes() {
  auto& p = PreferencesStore::instance();
  QHash<QString, int> parClasse;
  try {
    co_await DatabaseService::instance().database();
    const Rows r = DatabaseService::instance().rawQuery(
        QStringLiteral("SELECT optiona, classe, COUNT(*) AS n FROM apprenants WHERE idm=? AND id_suc=? AND "
                       "status=0 GROUP BY optiona, classe"),
        {p.texte(QStringLiteral("idm"), QStringLiteral("no")),
         p.texte(QStringLiteral("idsuc"), QStringLiteral("no"))});
    // The separator U+001F keeps two pairs apart that would otherwise join alike: option "1" with
    // class "12" and option "11" with class "2" would both give "112".
    for (const Row& l : r)
      parClasse.insert(enTexte::champ(l, "optiona") + QChar(0x1f) + enTexte::champ(l, "classe"),
                       l.value(QStringLiteral("n")).toInt());
  } catch (const std::exception& e) {
    // After a failure parClasse is empty, so the loop below sets each row to 0 instead of keeping
    // earlier counts.
    qWarning().noquote() << QStringLiteral("Erreur lors de la récupération des apprenants: ") +
                                texteErreur(e);
  }
  QHash<qint64, int> comptes;
  // GROUP BY returns no line for a class without pupils, hence the default of 0. The key must be
  // built exactly as above, with the class's code in the place of the pupil's classe.
  for (const Row& l : lignes())
    comptes.insert(
        l.value(QStringLiteral("id")).toLongLong(),
        parClasse.value(enTexte::champ(l, "optiona") + QChar(0x1f) + enTexte::champ(l, "code"), 0));
  // The hash is replaced whole, so ids of rows no longer listed do not linger.
  _comptes = std::move(comptes);
}

// The cells follow the order of the column titles given to construire: Nom, Code, Option,
// Effectif.
QList<CelluleEcole> ClassesScreen::cellules(const Row& l) const {
  return {{enTexte::champ(l, "nom"), true},
          {enTexte::champ(l, "code"), false, "discret"},
          {enTexte::champ(l, "optiona"), false, "discret"},
          {QString::number(compte(l))}};
}

CarteEcole ClassesScreen::carte(const Row& l) const {
  CarteEcole c;
  c.glyphe = QStringLiteral("🏫");
  c.badge = QColor(0x15, 0x65, 0xC0);
  c.titre = enTexte::champ(l, "nom");
  c.droite = enTexte::champ(l, "code");
  c.sous = QString::number(compte(l)) + QLatin1Char(' ') + TermesSecteur::etudiant() + QStringLiteral("(s)");
  c.droiteSous = QStringLiteral("Option: ") + enTexte::champ(l, "optiona");
  return c;
}

QCoro::Task<bool> ClassesScreen::addClass(QString nom, QString code, QString optiona) {
  return ajouterLigne(
      {{QStringLiteral("nom"), nom}, {QStringLiteral("code"), code}, {QStringLiteral("optiona"), optiona}});
}

// The code is not among the changes: the counts match pupils to a class by it, and an edit leaves
// it as it was.
QCoro::Task<> ClassesScreen::updateClass(qint64 id, QString nom, QString optiona) {
  return modifierLigne(id, {{QStringLiteral("nom"), nom}, {QStringLiteral("optiona"), optiona}});
}

void ClassesScreen::ouvrirAjout() {
  ouvrirAjoutSous(QStringLiteral("Ajouter une ") + TermesSecteur::classeMin(), classesScreen::option(),
                  [this](QString nom, QString code, QString option) { return addClass(nom, code, option); });
}

void ClassesScreen::ouvrirModification(const Row& ligne) {
  ouvrirModificationSous(
      ligne, QStringLiteral("Modifier"), classesScreen::option(),
      [this](qint64 id, QString nom, QString option) { return updateClass(id, nom, option); });
}
