#include "secteurs/transport/location_item_page.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "core/formats_date.h"
#include "core/montants.h"
#include "secteurs/transport/elements_transport.h"
#include "secteurs/transport/location_items_donnees.h"
#include "secteurs/transport/transfert_manuel.h"
#include "secteurs/transport/transport_api.h"
#include "ui/navigateur.h"

namespace et = elementsTransport;
namespace li = locationItems;

namespace locationItemPage {
namespace {
TextesRegistre textes() {
  TextesRegistre t;
  t.nom = QStringLiteral("LocationItemPage");
  t.colonneNom = QStringLiteral("designation");
  t.titre = QStringLiteral("Articles à louer");
  t.indication = QStringLiteral("Rechercher un article...");
  t.vide = QStringLiteral("Aucun article trouvé");
  t.boutonAjouter = QStringLiteral("Ajouter un article");
  t.titreAjout = QStringLiteral("Ajouter un article");
  t.titreModification = QStringLiteral("Modifier l'article");
  t.titreDetails = QStringLiteral("Détails de l'article");
  t.question = QStringLiteral("Voulez-vous vraiment supprimer cet article ?");
  t.consoleChargement = QStringLiteral("Erreur lors du chargement des articles: ");
  t.ajoute = QStringLiteral("Article ajouté avec succès");
  t.modifie = QStringLiteral("Article modifié avec succès");
  t.supprime = QStringLiteral("Article supprimé avec succès");
  t.membre = &transfertManuel::kLocItems;
  return t;
}

QString iconeCategorie(const QString& c) {
  if (c == QLatin1String("VEHICULE")) return QStringLiteral("🚚");
  if (c == QLatin1String("MATERIEL")) return QStringLiteral("🔧");
  if (c == QLatin1String("ENGINS")) return QStringLiteral("🚜");
  return QStringLiteral("📅");
}

QColor couleurDevise(const QString& d) {
  if (d == QLatin1String("USD")) return QColor(0x2E, 0x7D, 0x32);
  if (d == QLatin1String("FC")) return QColor(0x15, 0x65, 0xC0);
  if (d == QLatin1String("EURO")) return QColor(0xC4, 0x5A, 0x00);
  if (d == QLatin1String("FCFA")) return QColor(0x7B, 0x1F, 0xA2);
  return QColor(0x61, 0x61, 0x61);
}

QString montant(const Row& r) {
  const QString d = enTexte::champOu(r, "devise", QStringLiteral("USD"));
  QString signe = d;
  if (d == QLatin1String("USD"))
    signe = QStringLiteral("$");
  else if (d == QLatin1String("EURO"))
    signe = QStringLiteral("€");
  return signe + QLatin1Char(' ') +
         montants::formatFr(TransportApi::nombre(r.value(QStringLiteral("prix_unitaire"))));
}

QComboBox* choix(QVBoxLayout* form, const char* nom, const QString& libelle, const QStringList& valeurs,
                 const std::function<QColor(const QString&)>& couleur) {
  QComboBox* c = et::choix(form, form->parentWidget(), QString::fromLatin1(nom), libelle);
  for (const QString& v : valeurs) c->addItem(et::pastille(v.left(1), couleur(v)), v, v);
  return c;
}

void choisir(QComboBox* c, const QString& valeur) {
  if (c->findData(valeur) < 0) c->addItem(valeur, valeur);
  c->setCurrentIndex(c->findData(valeur));
}
}  // namespace
}  // namespace locationItemPage

LocationItemPage::LocationItemPage(QWidget* parent)
    : RegistreTransportEcran(locationItemPage::textes(), parent) {
  construire();
  if (auto* menu = findChild<QMenu*>(QStringLiteral("menuTransfert"))) {
    auto* operations = new QAction(QStringLiteral("Opérations"), menu);
    operations->setObjectName(QStringLiteral("Operations"));
    menu->insertAction(menu->actions().value(0), operations);
    connect(operations, &QAction::triggered, this, [this] {
      if (auto* n = Navigateur::de(this)) n->replace(QStringLiteral("LocationOperationPage"));
    });
  }
  // A refused form closes, as the form of the catalogue always did after its message.
  if (auto* sauver = findChild<QPushButton*>(QStringLiteral("enregistrer")))
    connect(sauver, &QPushButton::clicked, this, [this] {
      if (!chargement() && refus()) fermerFormulaire();
    });
}

QColor LocationItemPage::couleurCategorie(const QString& c) {
  if (c == QLatin1String("VEHICULE")) return QColor(0x15, 0x65, 0xC0);
  if (c == QLatin1String("MATERIEL")) return QColor(0xC4, 0x5A, 0x00);
  if (c == QLatin1String("ENGINS")) return QColor(0x2E, 0x7D, 0x32);
  if (c == QLatin1String("EVENEMENTIEL")) return QColor(0x7B, 0x1F, 0xA2);
  return QColor(0x61, 0x61, 0x61);
}

QColor LocationItemPage::couleurTarification(const QString& t) {
  if (t == QLatin1String("HEURE")) return QColor(0x00, 0x79, 0x6B);
  if (t == QLatin1String("JOUR")) return QColor(0x30, 0x3F, 0x9F);
  if (t == QLatin1String("SEMAINE")) return QColor(0xBF, 0x36, 0x0C);
  if (t == QLatin1String("MOIS")) return QColor(0x5D, 0x40, 0x37);
  return QColor(0x61, 0x61, 0x61);
}

QCoro::Task<Rows> LocationItemPage::lire(bool enLigne) { return li::charger(enLigne); }

Rows LocationItemPage::filtrer(const Rows& lignes, const QString& requete) const {
  return li::filtrer(lignes, requete);
}

void LocationItemPage::champs(QVBoxLayout* form) {
  _designation =
      et::champ(form, form->parentWidget(), QStringLiteral("designation"), QStringLiteral("Désignation *"));
  _categorie = locationItemPage::choix(form, "categorie", QStringLiteral("Catégorie *"), li::categories(),
                                       couleurCategorie);
  _tarification = locationItemPage::choix(form, "tarification", QStringLiteral("Type de tarification *"),
                                          li::tarifications(), couleurTarification);
  _prix = et::champ(form, form->parentWidget(), QStringLiteral("prixUnitaire"),
                    QStringLiteral("Prix unitaire *"));
  _prix->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  _devise = locationItemPage::choix(form, "devise", QStringLiteral("Devise *"), li::devises(),
                                    locationItemPage::couleurDevise);
  connect(_designation, &QLineEdit::returnPressed, _prix, qOverload<>(&QWidget::setFocus));
}

void LocationItemPage::remplir(const std::optional<Row>& ligne) {
  if (!ligne) {
    _designation->clear();
    _prix->clear();
    _categorie->setCurrentIndex(0);
    _tarification->setCurrentIndex(0);
    _devise->setCurrentIndex(0);
    return;
  }
  _designation->setText(enTexte::champOu(*ligne, "designation", QString()));
  _prix->setText(enTexte::champOu(*ligne, "prix_unitaire", QString()));
  locationItemPage::choisir(_categorie, enTexte::champOu(*ligne, "categorie", QStringLiteral("VEHICULE")));
  locationItemPage::choisir(_tarification,
                            enTexte::champOu(*ligne, "type_tarification", QStringLiteral("HEURE")));
  locationItemPage::choisir(_devise, enTexte::champOu(*ligne, "devise", QStringLiteral("USD")));
}

std::optional<QString> LocationItemPage::refus() const {
  return li::refus(_designation->text(), _prix->text());
}

QCoro::Task<> LocationItemPage::ecrire(bool enLigne, std::optional<qint64> id) {
  return li::enregistrer(
      enLigne,
      {_designation->text(), _categorie->currentData().toString(), _tarification->currentData().toString(),
       _devise->currentData().toString(), li::prix(_prix->text()).valeur.value_or(0)},
      id);
}

QCoro::Task<> LocationItemPage::retirer(bool enLigne, qint64 id) { return li::supprimer(enLigne, id); }

CarteTransport LocationItemPage::carte(const Row& ligne) const {
  const QString c = enTexte::champOu(ligne, "categorie", QStringLiteral("VEHICULE"));
  const QString t = enTexte::champOu(ligne, "type_tarification", QStringLiteral("HEURE"));
  const QString d = enTexte::champOu(ligne, "devise", QStringLiteral("USD"));
  return {locationItemPage::iconeCategorie(c),
          couleurCategorie(c),
          titreDe(ligne),
          {{c, couleurCategorie(c)},
           {QStringLiteral("⏱ ") + t, couleurTarification(t)},
           {locationItemPage::montant(ligne), locationItemPage::couleurDevise(d)}},
          {QStringLiteral("🕒 Ajouté le: ") + formatsDate::momentLisible(ligne.value(QStringLiteral("sys")))}};
}

QString LocationItemPage::titreDe(const Row& ligne) const {
  return enTexte::champOu(ligne, "designation", QStringLiteral("Sans désignation"));
}

QList<QPair<QString, QString>> LocationItemPage::details(const Row& ligne) const {
  const QString nd = QStringLiteral("Non défini"), nr = QStringLiteral("Non renseigné");
  return {{QStringLiteral("Désignation"), enTexte::champOu(ligne, "designation", nd)},
          {QStringLiteral("Catégorie"), enTexte::champOu(ligne, "categorie", nd)},
          {QStringLiteral("Type tarif"), enTexte::champOu(ligne, "type_tarification", nd)},
          {QStringLiteral("Prix unitaire"), locationItemPage::montant(ligne)},
          {QStringLiteral("Devise"), enTexte::champOu(ligne, "devise", QStringLiteral("USD"))},
          {QStringLiteral("État"), enTexte::champOu(ligne, "etat", nd)},
          {QStringLiteral("Code"), enTexte::champOu(ligne, "code", nd)},
          {QStringLiteral("IDM"), enTexte::champOu(ligne, "idm", nr)},
          {QStringLiteral("ID Succursale"), enTexte::champOu(ligne, "id_suc", nr)},
          {QStringLiteral("IU"), enTexte::champOu(ligne, "iu", nr)},
          {QStringLiteral("Date création"), formatsDate::momentLisible(ligne.value(QStringLiteral("sys")))}};
}
