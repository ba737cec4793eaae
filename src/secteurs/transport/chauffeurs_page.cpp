/*
 * Supplies the driver-specific parts of a register screen built on RegistreTransportEcran: its
 * texts, a one-field form, the card of a row and its detail lines. Reads, searches and writes go
 * straight to chauffeursDonnees, and the enLigne flag is passed on as received, so the choice
 * between local table and server is not made here. The shared state is the _nom field: champs
 * creates it, and remplir, refus and ecrire use it without a null test, so champs has to run
 * before them.
 */
#include "secteurs/transport/chauffeurs_page.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "core/formats_date.h"
#include "secteurs/transport/chauffeurs_donnees.h"
#include "secteurs/transport/elements_transport.h"
#include "secteurs/transport/transfert_manuel.h"

namespace et = elementsTransport;

namespace chauffeursPage {
namespace {
TextesRegistre textes() {
  TextesRegistre t;
  t.nom = QStringLiteral("ChauffeursPage");
  t.titre = QStringLiteral("Chauffeurs");
  t.indication = QStringLiteral("Rechercher un chauffeur...");
  t.vide = QStringLiteral("Aucun chauffeur trouvé");
  t.boutonAjouter = QStringLiteral("Ajouter un chauffeur");
  t.titreAjout = QStringLiteral("Ajouter un chauffeur");
  t.titreModification = QStringLiteral("Modifier le chauffeur");
  t.titreDetails = QStringLiteral("Détails du chauffeur");
  t.question = QStringLiteral("Voulez-vous vraiment supprimer ce chauffeur ?");
  t.consoleChargement = QStringLiteral("Erreur lors du chargement des chauffeurs: ");
  t.ajoute = QStringLiteral("Chauffeur ajouté avec succès");
  t.modifie = QStringLiteral("Chauffeur modifié avec succès");
  t.supprime = QStringLiteral("Chauffeur supprimé avec succès");
  t.membre = &transfertManuel::kChauffeurs;
  t.libelleExporter = QStringLiteral("Exporter");
  return t;
}

}  // namespace
}  // namespace chauffeursPage

// The base receives the texts first, then construire runs from this body. At that point the object
// is already a ChauffeursPage, so virtual calls reach the overrides below; from the base
// constructor they would not.
ChauffeursPage::ChauffeursPage(QWidget* parent) : RegistreTransportEcran(chauffeursPage::textes(), parent) {
  construire();
}

QCoro::Task<Rows> ChauffeursPage::lire(bool enLigne) { return chauffeursDonnees::charger(enLigne); }

Rows ChauffeursPage::filtrer(const Rows& lignes, const QString& requete) const {
  return chauffeursDonnees::filtrer(lignes, requete);
}

void ChauffeursPage::champs(QVBoxLayout* form) {
  QWidget* parent = form->parentWidget();
  _nom = et::champ(form, parent, QStringLiteral("nom"), QStringLiteral("Nom du chauffeur *"));
  _nom->setPlaceholderText(QStringLiteral("☺  Nom du chauffeur"));
  // Return in the name field acts as a click on the save button. The button is looked up at each
  // key press, so it may be created after this field, but a QPushButton named "enregistrer" must
  // exist under the page by then.
  connect(_nom, &QLineEdit::returnPressed, this,
          [this] { findChild<QPushButton*>(QStringLiteral("enregistrer"))->click(); });
}

// Without a row the field is emptied, so a name left from an earlier edit does not show up in an
// addition.
void ChauffeursPage::remplir(const std::optional<Row>& ligne) {
  _nom->setText(ligne ? ligne->value(QStringLiteral("nom")).toString() : QString());
}

std::optional<QString> ChauffeursPage::refus() const {
  // Blanks are a name; only an empty field is refused.
  if (_nom->text().isEmpty()) return QStringLiteral("Le nom du chauffeur est requis");
  return std::nullopt;
}

// The name goes out exactly as typed, untrimmed, in line with refus; an absent id means an
// addition.
QCoro::Task<> ChauffeursPage::ecrire(bool enLigne, std::optional<qint64> id) {
  return chauffeursDonnees::enregistrer(enLigne, _nom->text(), id);
}

QCoro::Task<> ChauffeursPage::retirer(bool enLigne, qint64 id) {
  return chauffeursDonnees::supprimer(enLigne, id);
}

CarteTransport ChauffeursPage::carte(const Row& ligne) const {
  return {QStringLiteral("☺"),
          QColor(0x15, 0x65, 0xC0),
          titreDe(ligne),
          {{QStringLiteral("IU: ") + enTexte::champOu(ligne, "iu", QStringLiteral("N/A")), QColor()}},
          {QStringLiteral("Ajouté le: ") + formatsDate::momentLisible(ligne.value(QStringLiteral("sys")))}};
}

// A missing or NULL nom gives "Sans nom", while an empty string that was stored stays an empty
// title.
QString ChauffeursPage::titreDe(const Row& ligne) const {
  const QVariant v = ligne.value(QStringLiteral("nom"));
  return v.isNull() ? QStringLiteral("Sans nom") : v.toString();
}

// Each absent value gets a visible substitute, so the list keeps its five lines whatever the row
// holds.
QList<QPair<QString, QString>> ChauffeursPage::details(const Row& ligne) const {
  const QString nr = QStringLiteral("Non renseigné");
  return {{QStringLiteral("Nom"), enTexte::champOu(ligne, "nom", QStringLiteral("Non défini"))},
          {QStringLiteral("IU"), enTexte::champOu(ligne, "iu", nr)},
          {QStringLiteral("IDM"), enTexte::champOu(ligne, "idm", nr)},
          {QStringLiteral("ID Succursale"), enTexte::champOu(ligne, "id_suc", nr)},
          {QStringLiteral("Date création"), formatsDate::momentLisible(ligne.value(QStringLiteral("sys")))}};
}
