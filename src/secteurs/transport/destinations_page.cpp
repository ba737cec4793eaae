/*
 * Supplies what is particular to destinations in a register screen: the wording, the form, the
 * cards and the details, through overrides of RegistreTransportEcran. Storage calls are passed on
 * to destinationsDonnees. In the form, champs creates the fields, remplir loads them from a row or
 * resets them, refus judges their text and ecrire turns that text into values to save. The form,
 * the cards and the details share one helper for the currency, so a row without one reads the same
 * in all three.
 */
#include "secteurs/transport/destinations_page.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/devises_entreprise.h"
#include "core/en_texte.h"
#include "core/formats_date.h"
#include "core/lecteur_nombre.h"
#include "secteurs/transport/destinations_donnees.h"
#include "secteurs/transport/elements_transport.h"
#include "secteurs/transport/transfert_manuel.h"
#include "secteurs/transport/transport_api.h"

namespace et = elementsTransport;

namespace destinationsPage {
namespace {
TextesRegistre textes() {
  TextesRegistre t;
  t.nom = QStringLiteral("DestinationsPage");
  t.colonneNom = QStringLiteral("libelle");
  t.titre = QStringLiteral("Destinations");
  t.indication = QStringLiteral("Rechercher une destination...");
  t.vide = QStringLiteral("Aucune destination trouvée");
  t.boutonAjouter = QStringLiteral("Ajouter une destination");
  t.titreAjout = QStringLiteral("Ajouter une destination");
  t.titreModification = QStringLiteral("Modifier la destination");
  t.titreDetails = QStringLiteral("Détails de la destination");
  t.question = QStringLiteral("Voulez-vous vraiment supprimer cette destination ?");
  t.consoleChargement = QStringLiteral("Erreur lors du chargement des destinations: ");
  t.ajoute = QStringLiteral("Destination ajoutée avec succès");
  t.modifie = QStringLiteral("Destination modifiée avec succès");
  t.supprime = QStringLiteral("Destination supprimée avec succès");
  // Kept by address, not copied: the transfer code receives this pointer and can tell one register
  // from another by comparing addresses.
  t.membre = &transfertManuel::kDestinations;
  return t;
}

// A row's currency; none reads as dollars.
QString devise(const Row& r) {
  const QString d = r.value(QStringLiteral("devise")).toString();
  return d.isEmpty() ? QStringLiteral("USD") : d;
}

// The round badge of a currency: its first letter on its colour.
QIcon pastille(const QString& devise) { return et::pastille(devise.left(1), et::couleurDevise(devise)); }
}  // namespace
}  // namespace destinationsPage

DestinationsPage::DestinationsPage(QWidget* parent)
    : RegistreTransportEcran(destinationsPage::textes(), parent) {
  // Called from this constructor and not left to the base one, because a virtual call made during
  // the base's construction would not reach the overrides of this class.
  construire();
}

const QStringList& DestinationsPage::devises() { return devisesEntreprise::toutes(); }

QCoro::Task<Rows> DestinationsPage::lire(bool enLigne) { return destinationsDonnees::charger(enLigne); }

Rows DestinationsPage::filtrer(const Rows& lignes, const QString& requete) const {
  return destinationsDonnees::filtrer(lignes, requete);
}

void DestinationsPage::champs(QVBoxLayout* form) {
  // The layout must already belong to a widget, as that widget becomes the parent of the fields.
  QWidget* parent = form->parentWidget();
  _libelle =
      et::champ(form, parent, QStringLiteral("libelle"), QStringLiteral("Libellé de la destination *"));
  _montant = et::champ(form, parent, QStringLiteral("montant"), QStringLiteral("Montant *"));
  _montant->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  _devise = et::choix(form, parent, QStringLiteral("devise"), QStringLiteral("Devise *"));
  // The code is stored as the item's data as well as its text: remplir searches by data and ecrire
  // reads the data back.
  for (const QString& d : devises()) _devise->addItem(destinationsPage::pastille(d), d, d);
  connect(_libelle, &QLineEdit::returnPressed, _montant, qOverload<>(&QWidget::setFocus));
  // The button is searched for at the key press, so it may be created after the fields. Clicking
  // it by code makes Return follow the same path as the mouse, and does nothing while the button
  // is disabled.
  connect(_montant, &QLineEdit::returnPressed, this,
          [this] { findChild<QPushButton*>(QStringLiteral("enregistrer"))->click(); });
}

void DestinationsPage::remplir(const std::optional<Row>& ligne) {
  if (!ligne) {
    _libelle->clear();
    _montant->clear();
    // findData gives -1 when the firm's currency is not in the list; the maximum turns that into
    // 0, the first entry.
    _devise->setCurrentIndex(std::max(0, _devise->findData(devisesEntreprise::deFirme())));
    return;
  }
  _libelle->setText(ligne->value(QStringLiteral("libelle")).toString());
  const QVariant m = ligne->value(QStringLiteral("montant"));
  // A null amount leaves the field empty instead of showing 0; 12.5 is shown as "12,5".
  _montant->setText(m.isNull() ? QString() : et::texteChamp(TransportApi::nombre(m)));
  const QString d = destinationsPage::devise(*ligne);
  // A row may hold a currency outside the offered list. Adding it lets the selection below find
  // it; otherwise the index would be -1 and a modification would save an empty currency.
  if (_devise->findData(d) < 0) _devise->addItem(destinationsPage::pastille(d), d, d);
  _devise->setCurrentIndex(_devise->findData(d));
}

std::optional<QString> DestinationsPage::refus() const {
  return destinationsDonnees::refus(_libelle->text(), _montant->text());
}

QCoro::Task<> DestinationsPage::ecrire(bool enLigne, std::optional<qint64> id) {
  // Text that cannot be parsed would be written as 0, so refus has to be consulted first. This
  // method is no coroutine: the fields are read during the call and passed by value, so later
  // typing does not change what is being saved.
  const double montant = lecteurNombre::lire(_montant->text()).value_or(0);
  return destinationsDonnees::enregistrer(enLigne, _libelle->text(), montant,
                                          _devise->currentData().toString(), id);
}

QCoro::Task<> DestinationsPage::retirer(bool enLigne, qint64 id) {
  return destinationsDonnees::supprimer(enLigne, id);
}

CarteTransport DestinationsPage::carte(const Row& ligne) const {
  const QString d = destinationsPage::devise(ligne);
  const QColor c = et::couleurDevise(d);
  // The amount chip shows a symbol where one exists while the second chip keeps the code: a USD
  // row has "$" in the first and "USD" in the second.
  const double montant = TransportApi::nombre(ligne.value(QStringLiteral("montant")));
  return {QStringLiteral("➤"),
          c,
          titreDe(ligne),
          {{et::formatDevise(d, montant), c}, {d, c}},
          {QStringLiteral("Ajouté le: ") + formatsDate::momentLisible(ligne.value(QStringLiteral("sys")))}};
}

QString DestinationsPage::titreDe(const Row& ligne) const {
  return enTexte::champOu(ligne, "libelle", QStringLiteral("Sans libellé"));
}

QList<QPair<QString, QString>> DestinationsPage::details(const Row& ligne) const {
  const QString d = destinationsPage::devise(ligne);
  const QString nr = QStringLiteral("Non renseigné");
  return {{QStringLiteral("Libellé"), enTexte::champOu(ligne, "libelle", QStringLiteral("Non défini"))},
          {QStringLiteral("Montant"),
           et::formatDevise(d, TransportApi::nombre(ligne.value(QStringLiteral("montant"))))},
          {QStringLiteral("Devise"), d},
          {QStringLiteral("IDM"), enTexte::champOu(ligne, "idm", nr)},
          {QStringLiteral("ID Succursale"), enTexte::champOu(ligne, "id_suc", nr)},
          {QStringLiteral("IU"), enTexte::champOu(ligne, "iu", nr)},
          {QStringLiteral("Date création"), formatsDate::momentLisible(ligne.value(QStringLiteral("sys")))}};
}
