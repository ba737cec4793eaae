/*
 * Lists what a hotel stay has consumed, with totals per currency, and lets lines be added or
 * removed. The entry sheet collects either a stock product or a free line; it searches nothing
 * itself but emits recherche and is given rows through setResultats. The screen's _ajouter runs
 * that search, waits for the sheet, reads its values and writes the line. A successful write or a
 * received change leads to _load, then _montrer and _afficher, which rebuild cards and totals. The
 * stay's row, given at construction, supplies the identifier and the fallback currency.
 */
#include "secteurs/hotel/hotel_consommations_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/lecteur_nombre.h"
#include "core/monnaie.h"
#include "core/montants.h"
#include "core/taches.h"
#include "secteurs/hotel/elements_hotel.h"
#include "secteurs/hotel/hotel_calculs.h"
#include "secteurs/hotel/recus_hotel.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"

namespace hotelConsommationsScreen {
namespace {
const QString kTache = QStringLiteral("Consommations");

// Second line of a product, used in the result list and on the card of the chosen product alike,
// so both show the same price and stock.
QString libelleProduit(const Row& p) {
  return QStringLiteral("PU ") +
         montants::formatMontant(hotelCalculs::nombre(p.value(QStringLiteral("pv"))),
                                 enTexte::champ(p, "devise")) +
         QStringLiteral(" · stock ") +
         montants::formatQuantiteFr(hotelCalculs::nombre(p.value(QStringLiteral("qte"))));
}
}  // namespace
}  // namespace hotelConsommationsScreen

// ---- entry sheet ---------------------------------------------------------------------------------

FeuilleConsommation::FeuilleConsommation(QWidget* ecran, QString deviseSejour)
    : QDialog(ecran->window()), _deviseSejour(std::move(deviseSejour)) {
  // The sheet belongs to the screen's window and not to the screen, so it does not disappear with
  // it; _ajouter keeps a guarded pointer to each of them for this reason.
  setObjectName(QStringLiteral("feuilleConsommation"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_StyledBackground);
  setProperty("role", "feuille");
  setModal(true);
  auto* l = disposition::colonne(this, {20, 8, 20, 16}, 10);
  auto* poignee = new QFrame(this);
  poignee->setFixedSize(44, 5);
  poignee->setProperty("role", "poignee");
  l->addWidget(poignee, 0, Qt::AlignHCenter);
  l->addWidget(
      elementsHotel::texte(QStringLiteral("Ajouter une consommation"), "titreFeuille", this, "titre"));
  auto* onglets = disposition::ligne(6);
  _ongletProduit =
      bouton::simple(QStringLiteral("Produit (stock)"), this, {}, QStringLiteral("ongletProduit"));
  _ongletLibre = bouton::simple(QStringLiteral("Libre"), this, {}, QStringLiteral("ongletLibre"));
  // A checkable button toggles itself when clicked, so clicking the active tab would uncheck it.
  // Both handlers call maj, which sets the two states again from _modeProduit.
  for (QPushButton* b : {_ongletProduit, _ongletLibre}) {
    b->setCheckable(true);
    b->setProperty("role", "puce");
    onglets->addWidget(b, 1);
  }
  connect(_ongletProduit, &QPushButton::clicked, this, [this] {
    _modeProduit = true;
    maj();
  });
  connect(_ongletLibre, &QPushButton::clicked, this, [this] {
    _modeProduit = false;
    maj();
  });
  l->addLayout(onglets);

  _blocProduit = surface::fond(this, "transparent");
  auto* lp = disposition::colonne(_blocProduit, {});
  _recherche = new QLineEdit(_blocProduit);
  _recherche->setObjectName(QStringLiteral("champRechercheProduit"));
  _recherche->setPlaceholderText(QStringLiteral("Rechercher un produit"));
  _recherche->setAccessibleName(_recherche->placeholderText());
  // The text is passed on at each change without any delay. Sorting out answers that arrive late
  // is left to the receiver.
  connect(_recherche, &QLineEdit::textChanged, this, &FeuilleConsommation::recherche);
  lp->addWidget(_recherche);
  _liste = new QListWidget(_blocProduit);
  _liste->setObjectName(QStringLiteral("listeProduits"));
  _liste->setMaximumHeight(180);
  // A single gesture may emit itemClicked as well as itemActivated, and the keyboard only the
  // latter. Both are connected; choisir ignores the second call because a product is already set.
  connect(_liste, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) { choisir(_liste->row(it)); });
  connect(_liste, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* it) { choisir(_liste->row(it)); });
  lp->addWidget(_liste);
  _choisi = surface::cadre(_blocProduit, "encadre", QStringLiteral("carteProduitChoisi"));
  auto* lc = new QHBoxLayout(_choisi);
  _texteChoisi = elementsHotel::texte(QString(), "texteProduitChoisi", _choisi, "succes");
  lc->addWidget(_texteChoisi, 1);
  lc->addWidget(elementsHotel::texte(QStringLiteral("✔"), "iconeChoisi", _choisi, "succes"));
  lp->addWidget(_choisi);
  l->addWidget(_blocProduit);

  _blocLibre = surface::fond(this, "transparent");
  auto* ll = disposition::colonne(_blocLibre, {});
  _libelle = new QLineEdit(_blocLibre);
  _libelle->setObjectName(QStringLiteral("champLibelle"));
  ll->addWidget(elementsHotel::avecLibelle(QStringLiteral("Libellé *"), _libelle, _blocLibre));
  l->addWidget(_blocLibre);

  // Quantity and price lie outside the two blocks and serve both tabs, so what is typed there
  // stays when the tab changes.
  auto* rangee = new QHBoxLayout;
  _quantite = new QLineEdit(QStringLiteral("1"), this);
  _quantite->setObjectName(QStringLiteral("champQuantite"));
  _quantite->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  _prix = new QLineEdit(this);
  _prix->setObjectName(QStringLiteral("champPrix"));
  _prix->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  rangee->addWidget(elementsHotel::avecLibelle(QStringLiteral("Quantité"), _quantite, this), 1);
  auto* blocPrix = elementsHotel::avecLibelle(QString(), _prix, this);
  // The label is created empty and looked up here because its text names the currency, which maj
  // updates. findChild can return null, hence the test there.
  _libellePrix = blocPrix->findChild<QLabel*>();
  rangee->addWidget(blocPrix, 1);
  l->addLayout(rangee);
  _erreur = elementsHotel::texte(QString(), "erreurSaisie", this, "erreur");
  _erreur->hide();
  l->addWidget(_erreur);
  auto* ajouter =
      bouton::simple(QStringLiteral("Ajouter"), this, "primaire", QStringLiteral("boutonAjouterConso"), 44);
  connect(ajouter, &QPushButton::clicked, this, &FeuilleConsommation::_confirmer);
  l->addWidget(ajouter);
  clavier::retour(this);
  clavier::actionPrincipale(this, ajouter);
  clavier::premierFocus(this, _recherche);
  // Gives tabs, blocks and the price label their first state; it must come last, as it touches
  // widgets from the whole constructor.
  maj();
}

QString FeuilleConsommation::libelle() const {
  return _modeProduit ? enTexte::champ(_produit, "produit") : _libelle->text().trimmed();
}
// An empty quantity counts as 1. Unreadable text would give 1 here too, but _confirmer refuses it
// before the sheet can be accepted.
double FeuilleConsommation::quantite() const { return lecteurNombre::lire(_quantite->text()).value_or(1); }
// The 0 stands for a price that prixSaisi refuses; _confirmer uses the same reading, so it does
// not let such a price through.
double FeuilleConsommation::prixUnitaire() const { return prixSaisi().valeur.value_or(0); }
// Something consumed is charged: a price above 0.
lecteurNombre::MontantSaisi FeuilleConsommation::prixSaisi() const {
  lecteurNombre::ReglesMontant regles;
  regles.nonNul = true;
  return lecteurNombre::montant(_prix->text(), QStringLiteral("Prix unitaire"), regles);
}
// A chosen product is charged in its own currency if it has one. A free line, a product without a
// currency, or no product yet falls back to the stay's currency.
QString FeuilleConsommation::devise() const {
  const QString d = enTexte::champ(_produit, "devise");
  return _modeProduit && !_produit.isEmpty() && !d.isEmpty() ? d : _deviseSejour;
}
// 0 means no stock product. It is also returned in free mode after a product was chosen, because
// _produit is kept when the tab changes.
qint64 FeuilleConsommation::idProduit() const {
  return _modeProduit ? _produit.value(QStringLiteral("id")).toLongLong() : 0;
}
QString FeuilleConsommation::source() const {
  return _modeProduit ? QStringLiteral("restaurant") : QStringLiteral("service");
}

// Items are added in the order of _resultats, so row n of the list is product n; choisir depends
// on this. If a product has been chosen meanwhile, maj keeps the list hidden.
void FeuilleConsommation::setResultats(const Rows& produits) {
  _resultats = produits;
  _liste->clear();
  for (const Row& p : _resultats)
    _liste->addItem(enTexte::champ(p, "produit") + QStringLiteral("\n") +
                    hotelConsommationsScreen::libelleProduit(p));
  maj();
}

// Takes the product at that row and proposes its selling price, which can still be changed. The
// first choice is final for this sheet: with a product set, later calls return at once, as does a
// row outside the results.
void FeuilleConsommation::choisir(int rang) {
  if (!_produit.isEmpty() || rang < 0 || rang >= _resultats.size()) return;
  // A copy, so results arriving later cannot change the chosen product.
  _produit = _resultats.at(rang);
  _prix->setText(montants::formatFr(hotelCalculs::nombre(_produit.value(QStringLiteral("pv")))));
  maj();
}

// Derives everything visible from _modeProduit, _produit and _resultats, so each change of these
// must be followed by a call. Search field and list give way to the card of the chosen product; an
// empty result list is hidden.
void FeuilleConsommation::maj() {
  _ongletProduit->setChecked(_modeProduit);
  _ongletLibre->setChecked(!_modeProduit);
  _blocProduit->setVisible(_modeProduit);
  _blocLibre->setVisible(!_modeProduit);
  const bool choisi = !_produit.isEmpty();
  _recherche->setVisible(!choisi);
  _liste->setVisible(!choisi && !_resultats.isEmpty());
  _choisi->setVisible(choisi);
  if (choisi)
    _texteChoisi->setText(enTexte::champ(_produit, "produit") + QStringLiteral("\n") +
                          hotelConsommationsScreen::libelleProduit(_produit));
  if (_libellePrix) _libellePrix->setText(QStringLiteral("Prix unitaire (") + devise() + QLatin1Char(')'));
}

// Accepts the sheet only when all entries can be used. A missing product or label just leaves it
// open, while a bad figure is explained in _erreur.
void FeuilleConsommation::_confirmer() {
  if (_modeProduit && _produit.isEmpty()) return;
  if (!_modeProduit && _libelle->text().trimmed().isEmpty()) return;
  // A figure typed with a comma is read; text that is no number is said so, never taken as 0.
  const QString q = _quantite->text().trimmed();
  // Quantity is checked before price, and one message is shown at a time. An empty quantity
  // passes, since quantite reads it as 1.
  QString refus = !q.isEmpty() && !lecteurNombre::lire(q) ? lecteurNombre::messageInvalide() : QString();
  if (refus.isEmpty()) refus = prixSaisi().refus;
  // Set on success as well, which clears the message of an earlier attempt.
  _erreur->setText(refus);
  _erreur->setVisible(!refus.isEmpty());
  if (refus.isEmpty()) accept();
}

// ---- screen --------------------------------------------------------------------------------------

HotelConsommationsScreen::HotelConsommationsScreen(Row sejour, QWidget* parent)
    : QWidget(parent), _sejour(std::move(sejour)) {
  setObjectName(QStringLiteral("HotelConsommationsScreen"));
  auto* racine = disposition::colonne(this, {}, 0);
  racine->addWidget(barreTitre(this, QStringLiteral("Conso · ") + enTexte::champ(_sejour, "client_nom")));
  auto* contenu = surface::fond(nullptr, "transparent");
  auto* lc = disposition::colonne(contenu, {12, 12, 12, 0});
  _vide = elementsHotel::texte(QStringLiteral("Aucune consommation."), "texteVide", contenu, "discret");
  _vide->setAlignment(Qt::AlignCenter);
  lc->addWidget(_vide, 1);
  _defile = defilement::zone(contenu, QStringLiteral("defileConsommations"));
  auto* cartes = surface::fond(nullptr, "transparent");
  _cartes = disposition::colonne(cartes, {0, 4, 0, 80}, 8);
  _defile->setWidget(cartes);
  lc->addWidget(_defile, 1);
  auto* barre = carte::cadre(contenu, QStringLiteral("barreTotaux"));
  auto* lb = new QHBoxLayout(barre);
  auto* colonne = new QVBoxLayout;
  colonne->addWidget(elementsHotel::texte(QStringLiteral("Total conso"), "libelleTotal", barre, "discret"));
  auto* totaux = surface::fond(barre, "transparent");
  _totaux = disposition::colonne(totaux, {});
  colonne->addWidget(totaux);
  lb->addLayout(colonne, 1);
  auto* facturer =
      bouton::simple(QStringLiteral("Facturer"), barre, "secondaire", QStringLiteral("boutonFacturer"));
  connect(facturer, &QPushButton::clicked, this, &HotelConsommationsScreen::_facturer);
  lb->addWidget(facturer);
  lc->addWidget(barre);
  lc->addSpacing(12);

  // Has to exist before the first _load below. Its retry signal goes through that same load.
  _pile = new elementsHotel::PileChargement(contenu, this);
  connect(_pile, &elementsHotel::PileChargement::reessayer, this,
          [this] { lancerTache(_load(), hotelConsommationsScreen::kTache); });
  racine->addWidget(_pile, 1);
  _ajouterBouton =
      elementsHotel::boutonFlottant(this, QStringLiteral("Ajouter"), QStringLiteral("boutonAjouter"));
  connect(_ajouterBouton, &QPushButton::clicked, this,
          [this] { lancerTache(_ajouter(), hotelConsommationsScreen::kTache); });
  clavier::retour(this);
  clavier::actionPrincipale(this, _ajouterBouton);
  clavier::premierFocus(this, _ajouterBouton);
  lancerTache(_load(), hotelConsommationsScreen::kTache);
  // Both tables are followed, and a received change of either reloads the consumptions. The stay's
  // row in _sejour is not read again by this.
  suiviReception::suivre(this, {QStringLiteral("hotel_consommations"), QStringLiteral("hotel_sejours")},
                         [this] { return _load(); });
}

void HotelConsommationsScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // placer comes first because its horizontal position is kept; only the vertical one is then
  // replaced. In a screen 700 high, a button 48 high lands at 700 − 48 − 110 = 542.
  elementsHotel::placer(_ajouterBouton, this);
  // Above the totals bar.
  _ajouterBouton->move(_ajouterBouton->x(), height() - _ajouterBouton->height() - 110);
}

void HotelConsommationsScreen::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Waits for the next turn of the event loop, so that pending layout work can settle the sizes
  // first. With this as context, the call is dropped if the screen is destroyed before then.
  QTimer::singleShot(0, this, [this] {
    elementsHotel::placer(_ajouterBouton, this);
    _ajouterBouton->move(_ajouterBouton->x(), height() - _ajouterBouton->height() - 110);
  });
}

QString HotelConsommationsScreen::_iu() const { return enTexte::champ(_sejour, "iu"); }
// "FC" when the stay names no currency. It is passed to the entry sheet and used for totals of
// lines that have none.
QString HotelConsommationsScreen::_devise() const {
  const QString d = enTexte::champ(_sejour, "devise");
  return d.isEmpty() ? QStringLiteral("FC") : d;
}

// Amounts are grouped by currency, since they cannot be added across currencies. A line without
// one joins the stay's: in a stay in FC, lines of 5000 FC, 10 USD and 2000 with no currency count
// as 7000 FC and 10 USD.
QList<QPair<QString, double>> HotelConsommationsScreen::_totauxParDevise() const {
  monnaie::Sommes m;
  for (const Row& c : _liste) {
    QString d = enTexte::champ(c, "devise");
    if (d.isEmpty()) d = _devise();
    m.ajouter(d, hotelCalculs::nombre(c.value(QStringLiteral("montant"))));
  }
  return m.liste();
}

// On success _montrer lowers _loading; on failure it is not called, so the test below does it.
QCoro::Task<> HotelConsommationsScreen::_load() {
  _loading = true;
  const auto issue =
      co_await _pile->charger(_service.getConsommations(_iu()), this, &HotelConsommationsScreen::_montrer);
  if (issue == elementsHotel::PileChargement::Issue::echec) _loading = false;
}

void HotelConsommationsScreen::_montrer(Rows liste) {
  _liste = std::move(liste);
  _loading = false;
  _afficher();
}

// Redraws cards and totals from _liste. Both layouts are emptied first, because this runs after
// each load and would otherwise pile up old entries.
void HotelConsommationsScreen::_afficher() {
  elementsHotel::vider(_cartes);
  for (const Row& c : _liste) _cartes->addWidget(_carte(c));
  _cartes->addStretch();
  _vide->setVisible(_liste.isEmpty());
  _defile->setVisible(!_liste.isEmpty());
  elementsHotel::vider(_totaux);
  const auto totaux = _totauxParDevise();
  // A layout is no widget, so the label gets the widget that carries the layout as its parent.
  const auto ligne = [this](const QString& t) {
    auto* l = elementsHotel::texte(t, "texteTotalDevise", _totaux->parentWidget());
    police::gras(l);
    _totaux->addWidget(l);
  };
  // Without any line there is no currency to list; a zero in the stay's currency keeps the bar
  // from being blank.
  if (totaux.isEmpty()) ligne(montants::formatMontant(0, _devise()));
  for (const auto& [d, v] : totaux) ligne(montants::formatMontant(v, d));
}

// Builds the card of one line. It has no parent yet; adding it to _cartes gives it one. The icon
// depends on the source, which the sheet sets to "restaurant" for products and "service" for free
// lines.
QWidget* HotelConsommationsScreen::_carte(const Row& c) {
  auto* carte = carte::cadre(nullptr, QStringLiteral("carteConsommation"));
  auto* l = disposition::ligne(carte, {12, 8, 8, 8});
  const bool restaurant = enTexte::champ(c, "source") == QLatin1String("restaurant");
  auto* icone = elementsHotel::texte(restaurant ? QStringLiteral("🍽") : QStringLiteral("🛎"),
                                     "iconeConsommation", carte);
  icone->setFixedWidth(32);
  QFont fi = icone->font();
  fi.setPixelSize(22);
  icone->setFont(fi);
  l->addWidget(icone);
  auto* textes = disposition::colonne(2);
  auto* titre = elementsHotel::texte(enTexte::champ(c, "libelle"), "titreCarte", carte);
  police::gras(titre);
  textes->addWidget(titre);
  const QVariant qv = c.value(QStringLiteral("qte"));
  // A missing quantity is shown as 1, the same default as in the entry sheet. The total after the
  // equals sign is the stored amount, not a product worked out here.
  const double qte = qv.isNull() || !qv.isValid() ? 1 : hotelCalculs::nombre(qv);
  const QString devise = enTexte::champ(c, "devise");
  QString detail = montants::formatQuantiteFr(qte) + QStringLiteral(" × ") +
                   montants::formatFr(hotelCalculs::nombre(c.value(QStringLiteral("pu")))) +
                   QStringLiteral(" = ") +
                   montants::formatMontant(hotelCalculs::nombre(c.value(QStringLiteral("montant"))), devise);
  if (const QString quand = HotelService::fmtDateConso(c.value(QStringLiteral("date_conso")));
      !quand.isEmpty())
    detail += QLatin1Char('\n') + quand;
  textes->addWidget(elementsHotel::texte(detail, "sousTitreCarte", carte, "discret"));
  l->addLayout(textes, 1);
  // The helper makes an edit and a delete button together, so the edit action is given as an empty
  // function and its button removed below. The delete handler keeps a copy of the line.
  elementsHotel::ajouterActions(
      l, carte, [] {}, [this, c] { lancerTache(_supprimer(c), hotelConsommationsScreen::kTache); });
  // Only the bin: a consumption is not edited.
  if (auto* m = carte->findChild<QPushButton*>(QStringLiteral("boutonModifier"))) {
    // Hidden at once because deleteLater acts only when the event loop runs again; until then the
    // button would still show.
    m->hide();
    m->deleteLater();
  }
  return carte;
}

// Runs one entry from opening the sheet to the reload. While the sheet is open its searches are
// served by the handler below; a sheet that is not accepted writes nothing.
QCoro::Task<> HotelConsommationsScreen::_ajouter() {
  QPointer<HotelConsommationsScreen> self(this);
  QPointer<FeuilleConsommation> d = new FeuilleConsommation(this, _devise());
  // Only the answer to the latest search is shown.
  connect(d.data(), &FeuilleConsommation::recherche, this, [this, d](const QString& texte) {
    // Each search takes the next number. If searches 4 and 5 are under way and 4 answers last, 4
    // no longer equals _recherches and its rows are dropped, so the list matches the latest text.
    const int n = ++_recherches;
    // The coroutine lambda captures nothing and receives its values as parameters, which are
    // copied into its frame. Captures would live in the temporary lambda object, which is gone by
    // the time the search resumes.
    lancerTache(
        [](QPointer<HotelConsommationsScreen> ecran, QPointer<FeuilleConsommation> f, QString t,
           int rang) -> QCoro::Task<> {
          // A service of its own, held in the coroutine's frame, stays alive during the query even
          // if the screen and its _service are destroyed.
          HotelService service;
          const Rows r = co_await service.getProduits(t);
          if (ecran && f && rang == ecran->_recherches) f->setResultats(r);
        }(this, d, texte, n),
        hotelConsommationsScreen::kTache);
  });
  elementsHotel::ouvrir(d, this);
  if (!co_await elementsHotel::accepte(d.data(), this)) co_return;
  // Everything is read from the sheet before it is released, since the write below is awaited and
  // the sheet may be deleted during that wait.
  const QString devise = d->devise();
  const qint64 idProduit = d->idProduit();
  const QString libelle = d->libelle();
  const QString source = d->source();
  const double pu = d->prixUnitaire();
  const double qte = d->quantite();
  d->deleteLater();
  const bool fait = co_await elementsHotel::ecrire(
      this, _service.ajouterConsommation(devise, idProduit, _iu(), libelle, source, pu, qte));
  // The screen is tested first, because it may have gone during the write. After a failed write
  // the list is unchanged and no reload is needed.
  if (self && fait) co_await _load();
}

// Deletes by the line's identifier, without a question of its own. The line is passed by value, as
// the card it came from may be rebuilt during the wait.
QCoro::Task<> HotelConsommationsScreen::_supprimer(Row c) {
  QPointer<HotelConsommationsScreen> self(this);
  const bool fait =
      co_await elementsHotel::ecrire(this, _service.supprimerConsommation(enTexte::champ(c, "iu")));
  if (self && fait) co_await _load();
}

// Hands over the whole stay row, not just its identifier. Outside a navigator nothing happens.
void HotelConsommationsScreen::_facturer() {
  if (auto* nav = Navigateur::de(this))
    nav->push(QStringLiteral("HotelFacturesScreen"), {{QStringLiteral("sejour"), _sejour}});
}
