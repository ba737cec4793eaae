#include "secteurs/ecole/sections_screen.h"

#include <QDebug>
#include <QDialog>

#include "core/en_texte.h"
#include "core/preferences_store.h"
#include "core/termes_secteur.h"

SectionsScreen::SectionsScreen(QWidget* parent) : ListeEcoleScreen(parent) {
  setObjectName(QStringLiteral("SectionsScreen"));
  _data.refresh();
  TermesSecteur::setSecteur(PreferencesStore::instance().texte(QStringLiteral("secteur")));
  construire({&EcoleDataService::getSections,
              QStringLiteral("sections"),
              QStringLiteral("/meruva/mob/sync_sections.php"),
              QStringLiteral("sections"),
              QStringLiteral("Rechercher une Section..."),
              QStringLiteral("Aucune section"),
              QStringLiteral("▦"),
              QStringLiteral("Importer les Sections"),
              QStringLiteral("Exporter les Sections"),
              {QStringLiteral("nom"), QStringLiteral("code")},
              {QStringLiteral("Nom"), QStringLiteral("Code"), QStringLiteral("Effectif")},
              {},
              QStringLiteral("Êtes-vous sûr de vouloir supprimer cette section ?"),
              QStringLiteral("Sections synchronisées en ligne avec succès !")});
}

QCoro::Task<> SectionsScreen::lireComptes() { _comptes = co_await _data.countApprenantsBySection(); }

// The ring stays until the next redraw.
void SectionsScreen::echecComptes(const QString& texte) {
  qInfo().noquote() << QStringLiteral("Effectifs des sections : ") + texte;
}

// The previous list stays, without a message.
void SectionsScreen::echecChargement(const QString& texte) {
  qInfo().noquote() << QStringLiteral("Chargement des sections : ") + texte;
}

QList<CelluleEcole> SectionsScreen::cellules(const Row& l) const {
  return {{enTexte::champ(l, "nom"), true},
          {enTexte::champ(l, "code"), false, "discret"},
          {QString::number(compte(l))}};
}

CarteEcole SectionsScreen::carte(const Row& l) const {
  CarteEcole c;
  c.glyphe = QStringLiteral("▦");
  c.badge = QColor(0x15, 0x65, 0xC0);
  c.titre = enTexte::champ(l, "nom");
  c.droite = enTexte::champ(l, "code");
  c.sous = QString::number(compte(l)) + QLatin1Char(' ') + TermesSecteur::etudiant() + QStringLiteral("(s)");
  return c;
}

// By the row's own key.
QCoro::Task<> SectionsScreen::supprimerLigne(Row l) {
  return supprimerParId(l.value(QStringLiteral("id")).toLongLong(), enTexte::champ(l, "iu"));
}

QCoro::Task<bool> SectionsScreen::addClass(QString nom, QString code) {
  return ajouterLigne({{QStringLiteral("nom"), nom}, {QStringLiteral("code"), code}});
}

QCoro::Task<> SectionsScreen::updateClass(qint64 id, QString iu, QString nom) {
  return modifierLigne(id, {{QStringLiteral("nom"), nom}}, iu);
}

void SectionsScreen::ouvrirAjout() {
  Dialogue d = dialogue(QStringLiteral("dialogueAjout"), QStringLiteral("Ajouter une Section"),
                        QStringLiteral("Enregistrer"), "primaire", false);
  QLineEdit* nom = champ(d, QStringLiteral("Nom de la section"), "nom");
  QLineEdit* code = champ(d, QStringLiteral("Code"), "code");
  brancherEnregistrement(d, [this, nom, code] { return addClass(nom->text(), code->text()); });
  d.d->open();
  nom->setFocus();
}

void SectionsScreen::ouvrirModification(const Row& ligne) {
  const qint64 id = ligne.value(QStringLiteral("id")).toLongLong();
  const QString iu = enTexte::champ(ligne, "iu");
  Dialogue d = dialogue(QStringLiteral("dialogueModification"), QStringLiteral("Modifier la section"),
                        QStringLiteral("Modifier"), "primaire", false);
  QLineEdit* nom = champ(d, QStringLiteral("Nom"), "nom", enTexte::champ(ligne, "nom"));
  brancherEnregistrement(d, [this, id, iu, nom] { return puisVrai(updateClass(id, iu, nom->text())); });
  d.d->open();
  nom->setFocus();
}
