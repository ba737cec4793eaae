/*
 * Builds the form that creates a product or service, validates it and saves it on the server or in
 * the local database, depending on a preference. The constructor lays out the widgets, then starts
 * a task that opens the database and fills the category, location and supplier lists. Saving goes
 * from lireSaisie to CreationProduit, with a detour through a question when the barcode belongs to
 * a deleted product. The quick-create buttons share _creationRapide, which adds an entry, reloads
 * its list and selects it. Work that waits runs in coroutines, which check that the screen still
 * exists before touching its members again.
 */
#include "produits/ajouter_produit_screen.h"

#include <qcoro/qcorosignal.h>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "core/categories_produits.h"
#include "core/database_service.h"
#include "core/devises_entreprise.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "guide/fiche_aide.h"
#include "produits/cout_revient_sheet.h"
#include "produits/creation_produit.h"
#include "produits/selecteurs_produit.h"
#include "produits/vue_produits.h"
#include "ui/attente_page.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/bouton_occupe.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/lecteur_son.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/question_confirmation.h"
#include "ui/saisie.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace ajouterProduitScreen {
namespace {

// These three strings are the preference keys that hold "oui" or "non", and they also end the
// object names of the menu items. Renaming one loses the choice already stored under it.
const QString kGros = QStringLiteral("vente_gros_detail");
const QString kFournisseur = QStringLiteral("gerer_fournisseur");
const QString kEmplacement = QStringLiteral("colonne_emplacement_produit");
}  // namespace
}  // namespace ajouterProduitScreen

namespace {
// Passed through horloge::delaiMs by _callUrl, which posts new suppliers and locations.
constexpr int kDelaiAjoutRapideMs = 30000;
}  // namespace

namespace ajouterProduitScreen {
namespace {
void journal(const QString& ligne) { qInfo().noquote() << ligne; }

// _ajouterProduit throws this inside its own try block, so that a declined restoration takes the
// same path as any other failure.
ErreurMeruva refus(const QString& message) { return ErreurMeruva(QStringLiteral("Exception: ") + message); }

QLineEdit* champ(const char* nom, QWidget* parent, const QString& indice = {}) {
  auto* c = saisie::champ(parent, QString::fromLatin1(nom), indice);
  return c;
}

// Whole numbers lose their decimals: 5.0 gives "5", while 2.5 gives "2.5". The 1e15 limit keeps
// the cast to qint64 in range; larger values, and infinities, go to the general format with 15
// significant digits.
QString nombreCourt(double v) {
  if (v == std::floor(v) && std::abs(v) < 1e15) return QString::number(qint64(v));
  return QString::number(v, 'g', 15);
}
}  // namespace
}  // namespace ajouterProduitScreen

namespace {
// A list of one pair, so that calls can be chained with + into a form: champAP2("idm", a) +
// champAP2("iu", b) sends idm, then iu.
ChampsFormulaire champAP2(const char* cle, const QString& valeur) {
  return {{QString::fromLatin1(cle), valeur}};
}
}  // namespace

namespace ajouterProduitScreen {
namespace {
// The text chosen in a list, or an empty string when nothing is chosen. The "vide" property is set
// by remplirListe when the single entry is a label such as "Aucune catégorie"; without this test
// that label would be saved as a category. A list that never got the property, such as the
// currencies, reads as false here and is judged by its index alone.
QString valeurListe(const QComboBox* l) {
  return l->property("vide").toBool() || l->currentIndex() < 0 ? QString() : l->currentText();
}

QStringList listeCategories(const Rows& rows) {
  QStringList n;
  for (const Row& r : rows) n << r.value(QStringLiteral("categorie")).toString();
  return n;
}

Row ligneCategorie(const QString& nom, const QString& iu, const QString& idm) {
  return categoriesProduits::ligne(nom, iu, idm);
}

// The supplier starts with a name alone, the contact columns being blank. status must be "0" and
// idm the current one, because fetchFournisseur selects on both: with another value the new
// supplier would not appear in the list.
Row ligneFournisseur(const QString& nom, const QString& idm, const QString& suc, const QString& iu) {
  return {{QStringLiteral("nom"), nom},
          {QStringLiteral("tel"), QString()},
          {QStringLiteral("email"), QString()},
          {QStringLiteral("adresse"), QString()},
          {QStringLiteral("status"), QStringLiteral("0")},
          {QStringLiteral("id_suc"), suc},
          {QStringLiteral("idm"), idm},
          {QStringLiteral("etat"), QStringLiteral("no")},
          {QStringLiteral("iu"), iu}};
}

// fetchEmplacement filters on idm, id_suc and status "0", so these three decide whether the new
// location shows up when the list is read again.
Row ligneEmplacement(const QString& code, const QString& idm, const QString& suc, const QString& iu) {
  return {{QStringLiteral("code"), code},
          {QStringLiteral("idm"), idm},
          {QStringLiteral("id_suc"), suc},
          {QStringLiteral("iu"), iu},
          {QStringLiteral("status"), QStringLiteral("0")}};
}

// One switch of the options menu: its state, its bold title and what it does.
class ItemOption : public QWidget {
 public:
  ItemOption(QWidget* parent, const QString& titre, std::function<void()> clic)
      : QWidget(parent), _clic(std::move(clic)) {
    // The item takes focus by click and by tab, which it needs for keyPressEvent below to receive
    // anything.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    auto* l = disposition::ligne(this, {12, 8, 12, 8});
    _icone = libelle::enveloppe({}, this, "accent");
    QFont fi = _icone->font();
    fi.setPixelSize(22);
    _icone->setFont(fi);
    _icone->setWordWrap(false);
    l->addWidget(_icone);
    auto* textes = disposition::colonne(2);
    auto* t = libelle::enveloppe(titre, this);
    police::gras(t);
    textes->addWidget(t);
    _sousTitre = libelle::enveloppe({}, this, "petit");
    // Bounds the line length, so that the long explanations wrap instead of stretching the menu.
    _sousTitre->setMaximumWidth(320);
    textes->addWidget(_sousTitre);
    l->addLayout(textes, 1);
  }
  // Called once the item is built, as the constructor leaves the icon and the subtitle empty. The
  // role goes through theme::marquer so that the colour follows the state along with the symbol.
  void majEtat(bool actif, const QString& sousTitre) {
    _icone->setText(actif ? QStringLiteral("◉") : QStringLiteral("○"));
    _icone->setProperty("role", actif ? "accent" : "discret");
    theme::marquer(_icone, "role", actif ? "accent" : "discret");
    _sousTitre->setText(sousTitre);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent*) override { _clic(); }
  // Return, Enter and Space act like a click. Other keys go to the base class, which leaves them
  // unaccepted so that they can reach the menu around the item.
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)
      _clic();
    else
      QWidget::keyPressEvent(e);
  }

 private:
  std::function<void()> _clic;
  QLabel* _icone;
  QLabel* _sousTitre;
};

// cle is the preference that stores the switch; actif and inactif are the subtitles that
// ItemOption shows in either state.
struct Option {
  QString cle, titre, actif, inactif;
};

// The list is built on the first call and then shared by reference. Its order is the order of the
// menu, and an option added here gets its item and its stored state from construireMenu;
// _basculerOption still needs a line to carry it to a member.
const QList<Option>& options() {
  static const QList<Option> o{
      {kGros, QStringLiteral("Vendre en gros et détail"),
       QStringLiteral("Actif : 4 champs de conditionnement sur la fiche."),
       QStringLiteral("Si vous vendez aussi par carton ou par sac. Ajoute 4 champs : prix du paquet, unité, "
                      "contenant, nombre par paquet.")},
      {kFournisseur, QStringLiteral("Gérer les fournisseurs"),
       QStringLiteral("Actif : le champ Fournisseur est sur la fiche."),
       QStringLiteral(
           "Si vous voulez savoir quels articles viennent de qui, et ce que vous devez à chacun.")},
      {kEmplacement, QStringLiteral("Emplacement des produits"),
       QStringLiteral("Actif : le champ Emplacement est sur la fiche."),
       QStringLiteral("Si votre local est grand et que vous perdez du temps à chercher un article.")},
  };
  return o;
}

}  // namespace
}  // namespace ajouterProduitScreen

// Widgets are created in the order they appear, and the steps at the end depend on them all being
// there. _charges is created empty and held by shared pointer because the cost sheet works on the
// same list as this screen.
AjouterProduitScreen::AjouterProduitScreen(QWidget* parent)
    : QWidget(parent), _charges(std::make_shared<QList<ChargeRevient>>()) {
  auto* racine = vueProduits::racine(this, QStringLiteral("AjouterProduitScreen"));
  // Used by the back button of the bar and by the back key registered at the end, so both ways out
  // pass through the unsaved-input question in _quitter.
  const auto revenir = [this] { lancerTache(_quitter(), QStringLiteral("Sortie du formulaire produit")); };
  const vueProduits::Barre barre =
      vueProduits::ouvrirBarre(this, QStringLiteral("retourAjoutProduit"), revenir);
  barre.rangee->addWidget(
      libelle::enveloppe(QStringLiteral("Nouveau produit ou service"), barre.widget, "titre"), 1);
  vueProduits::fermerBarre(this, barre, racine);
  _menu = vueProduits::menuBarre(barre, QStringLiteral("menuAjoutProduit"),
                                 QStringLiteral("menuAjoutProduitListe"));

  const vueProduits::Formulaire f = vueProduits::formulaire(this, QStringLiteral("formulaireProduit"));
  racine->addWidget(f.defil, 1);
  QWidget* form = f.form;
  QVBoxLayout* l = f.colonne;

  _nom = ajouterProduitScreen::champ("champNom", form, QStringLiteral("Eau minérale 50 cl"));
  l->addWidget(vueProduits::bloc(QStringLiteral("Nom du produit ou service"), _nom, form));
  _nature = new QComboBox(form);
  _nature->setObjectName(QStringLiteral("choixNature"));
  _nature->addItems({QStringLiteral("Produit"), QStringLiteral("Service"), QStringLiteral("Consommable")});
  // Connected after addItems on purpose: filling an empty combo box selects its first entry and
  // emits this signal, and majNature writes to _qte and _stocRisque, which do not exist yet at
  // this point.
  connect(_nature, &QComboBox::currentTextChanged, this, [this] { majNature(); });
  l->addWidget(vueProduits::bloc(QStringLiteral("Nature"), _nature, form));

  _categorie = new QComboBox(form);
  _categorie->setObjectName(QStringLiteral("choixCategorie"));
  _categorie->setPlaceholderText(QStringLiteral("Choisir la catégorie"));
  auto* plusCat = vueProduits::boutonChamp("creerCategorie", QStringLiteral("+"),
                                           QStringLiteral("Créer une catégorie"), form);
  connect(plusCat, &QToolButton::clicked, this,
          [this] { lancerTache(_creerCategorieRapide(), QStringLiteral("Création d'une catégorie")); });
  l->addWidget(vueProduits::bloc(QStringLiteral("Catégorie"), _categorie, form, plusCat));

  _emplacement = new QComboBox(form);
  _emplacement->setObjectName(QStringLiteral("choixEmplacement"));
  _emplacement->setPlaceholderText(QStringLiteral("Choisir l'emplacement"));
  auto* plusEmp = vueProduits::boutonChamp("creerEmplacement", QStringLiteral("+"),
                                           QStringLiteral("Créer un emplacement"), form);
  connect(plusEmp, &QToolButton::clicked, this,
          [this] { lancerTache(_creerEmplacementRapide(), QStringLiteral("Création d'un emplacement")); });
  // The whole block, label and button included, is kept in a member because majVisibilite shows or
  // hides it as one. The supplier block below works the same way.
  _blocEmplacement = vueProduits::bloc(QStringLiteral("Emplacement"), _emplacement, form, plusEmp);
  l->addWidget(_blocEmplacement);

  _fournisseur = new QComboBox(form);
  _fournisseur->setObjectName(QStringLiteral("choixFournisseur"));
  _fournisseur->setPlaceholderText(QStringLiteral("Choisir le fournisseur"));
  auto* plusFour = vueProduits::boutonChamp("creerFournisseur", QStringLiteral("+"),
                                            QStringLiteral("Créer un fournisseur"), form);
  connect(plusFour, &QToolButton::clicked, this,
          [this] { lancerTache(_creerFournisseurRapide(), QStringLiteral("Création d'un fournisseur")); });
  _blocFournisseur = vueProduits::bloc(QStringLiteral("Fournisseur"), _fournisseur, form, plusFour);
  l->addWidget(_blocFournisseur);

  _pa = ajouterProduitScreen::champ("champCoutRevient", form);
  auto* calc = vueProduits::boutonChamp("composerCoutRevient", QStringLiteral("🧮"),
                                        QStringLiteral("Composer le coût de revient"), form);
  connect(calc, &QToolButton::clicked, this, &AjouterProduitScreen::_composerCoutRevient);
  l->addWidget(vueProduits::bloc(QStringLiteral("Coût de revient"), _pa, form, calc));

  _pv = ajouterProduitScreen::champ("champPrixVente", form);
  auto* generer =
      bouton::simple(QStringLiteral("Générer le prix"), form, "lien", QStringLiteral("genererPrix"));
  // The currency is read at the moment of the click, so the dialog gets the one chosen then and
  // not the empty choice the form starts with.
  connect(generer, &QPushButton::clicked, this, [this] {
    selecteursProduit::_showPercentageDialog(this, selecteursProduit::Formulaire::Ajout, _pa, _pv, _prixGros,
                                             ajouterProduitScreen::valeurListe(_devise));
  });
  // Any change of the sale price, typed or set by code, rewrites the wholesale price. A wholesale
  // price entered by hand therefore lasts until the sale price changes again. _prixGros is created
  // a few lines below, which is fine since _pv does not change before then.
  connect(_pv, &QLineEdit::textChanged, this, &AjouterProduitScreen::_updatePrixGros);
  l->addWidget(vueProduits::bloc(QStringLiteral("Prix de vente"), _pv, form, generer));

  _blocGros = new QWidget(form);
  auto* lg = disposition::colonne(_blocGros, {}, 12);
  _prixGros = ajouterProduitScreen::champ("champPrixGros", _blocGros);
  lg->addWidget(vueProduits::bloc(QStringLiteral("Prix de gros"), _prixGros, _blocGros));
  _uniteBase =
      ajouterProduitScreen::champ("champUniteBase", _blocGros, QStringLiteral("Toucher pour choisir"));
  // Read-only, because the value comes from a picker: eventFilter catches the click or the key and
  // opens it. The container and the expiry date are set up alike.
  _uniteBase->setReadOnly(true);
  _uniteBase->installEventFilter(this);
  lg->addWidget(vueProduits::bloc(QStringLiteral("Unité de base"), _uniteBase, _blocGros));
  _contenant =
      ajouterProduitScreen::champ("champContenant", _blocGros, QStringLiteral("Toucher pour choisir"));
  _contenant->setReadOnly(true);
  _contenant->installEventFilter(this);
  lg->addWidget(vueProduits::bloc(QStringLiteral("Contenant"), _contenant, _blocGros));
  _qteParGros = ajouterProduitScreen::champ("champQteParGros", _blocGros);
  lg->addWidget(vueProduits::bloc(QStringLiteral("Nombre d'unités par gros"), _qteParGros, _blocGros));
  l->addWidget(_blocGros);

  _devise = new QComboBox(form);
  _devise->setObjectName(QStringLiteral("choixDevise"));
  _devise->addItems(devisesEntreprise::toutes());
  // addItems has just selected the first currency. Going back to -1 shows the placeholder, and
  // valeurListe answers an empty string until the user picks one.
  _devise->setCurrentIndex(-1);
  _devise->setPlaceholderText(QStringLiteral("Choisir la devise"));
  l->addWidget(vueProduits::bloc(QStringLiteral("Devise"), _devise, form));

  _qte = ajouterProduitScreen::champ("champQuantite", form);
  l->addWidget(vueProduits::bloc(QStringLiteral("Quantité actuelle"), _qte, form));
  _barcode =
      ajouterProduitScreen::champ("champCodeBarres", form, QStringLiteral("Vide : MERUVA en fabrique un"));
  auto* camera =
      vueProduits::boutonChamp("scannerCode", QStringLiteral("📷"), QStringLiteral("Scanner un code"), form);
  connect(camera, &QToolButton::clicked, this, &AjouterProduitScreen::ouvrirScanner);
  l->addWidget(vueProduits::bloc(QStringLiteral("Code-barres"), _barcode, form, camera));
  _tva = ajouterProduitScreen::champ("champTva", form);
  l->addWidget(vueProduits::bloc(QStringLiteral("% TVA"), _tva, form));
  _stocRisque = ajouterProduitScreen::champ("champStockMinimum", form);
  l->addWidget(vueProduits::bloc(QStringLiteral("Stock minimum (facultatif)"), _stocRisque, form));
  _dateExp = ajouterProduitScreen::champ("champDateExpiration", form, QStringLiteral("aaaa-mm-jj"));
  _dateExp->setReadOnly(true);
  _dateExp->installEventFilter(this);
  auto* calendrier =
      vueProduits::boutonChamp("choisirDate", QStringLiteral("📅"), QStringLiteral("Choisir la date"), form);
  connect(calendrier, &QToolButton::clicked, this, &AjouterProduitScreen::choisirDate);
  l->addWidget(vueProduits::bloc(QStringLiteral("Date d'expiration"), _dateExp, form, calendrier));
  _remise = ajouterProduitScreen::champ("champRemise", form);
  l->addWidget(vueProduits::bloc(QStringLiteral("Remise programmée"), _remise, form));

  // Holds two alternatives, a single points field and the three-level sponsorship frame.
  // majVisibilite shows one or the other inside it, depending on _parrainage.
  _blocFidelite = new QWidget(form);
  auto* lf = disposition::colonne(_blocFidelite, {}, 8);
  _point = ajouterProduitScreen::champ("champPoints", _blocFidelite);
  _blocPoint = vueProduits::bloc(QStringLiteral("Points de fidélité"), _point, _blocFidelite);
  lf->addWidget(_blocPoint);
  _blocParrainage = carte::cadre(_blocFidelite);
  auto* lpar = disposition::colonne(_blocParrainage, {14, 12, 14, 12}, 8);
  lpar->addWidget(libelle::enveloppe(QStringLiteral("🎁 Points de fidélité rapportés par ce produit"),
                                     _blocParrainage, "sous-titre"));
  _notePoints = libelle::enveloppe({}, _blocParrainage, "discret");
  lpar->addWidget(_notePoints);
  _pointAcheteur = ajouterProduitScreen::champ("champPointsAcheteur", _blocParrainage,
                                               QStringLiteral("Le client qui passe à la caisse"));
  lpar->addWidget(
      vueProduits::bloc(QStringLiteral("Points pour celui qui achète"), _pointAcheteur, _blocParrainage));
  _pointParrain1 = ajouterProduitScreen::champ("champPointsParrain1", _blocParrainage,
                                               QStringLiteral("Rien n'est versé si l'acheteur n'en a pas"));
  lpar->addWidget(
      vueProduits::bloc(QStringLiteral("Points pour le premier parrain"), _pointParrain1, _blocParrainage));
  _pointParrain2 = ajouterProduitScreen::champ("champPointsParrain2", _blocParrainage,
                                               QStringLiteral("Le parrain du parrain"));
  lpar->addWidget(
      vueProduits::bloc(QStringLiteral("Points pour le deuxième parrain"), _pointParrain2, _blocParrainage));
  _equivalence = libelle::enveloppe({}, _blocParrainage, "encadre");
  _equivalence->setObjectName(QStringLiteral("equivalencePoints"));
  lpar->addWidget(_equivalence);
  // Each of these fields refreshes the money preview as it changes, so the preview needs no
  // button.
  for (QLineEdit* c : {_pointAcheteur, _pointParrain1, _pointParrain2})
    connect(c, &QLineEdit::textChanged, this, &AjouterProduitScreen::majFidelite);
  lf->addWidget(_blocParrainage);
  l->addWidget(_blocFidelite);

  _enregistrer = bouton::regle(new BoutonOccupe(QStringLiteral("Enregistrer"), form), "primaire",
                               QStringLiteral("enregistrerProduit"), 48);
  connect(_enregistrer, &QPushButton::clicked, this,
          [this] { lancerTache(_ajouterProduit(), QStringLiteral("Enregistrement d'un produit")); });
  l->addWidget(_enregistrer);
  l->addStretch();

  // Until the first load ends, each list holds its "none" label and is marked as empty, so
  // valeurListe gives no choice instead of the label.
  remplirListe(_categorie, {}, QStringLiteral("Aucune catégorie"), {});
  remplirListe(_emplacement, {}, QStringLiteral("Aucun emplacement"), {});
  remplirListe(_fournisseur, {}, QStringLiteral("Aucun fournisseur"), {});
  // Read here so that the right blocks are visible from the start, and again in _initializePrefs.
  // It ends in majVisibilite, which touches the blocks, the points fields and their labels, so it
  // cannot move above their creation.
  _loadSharedPreferences();
  construireMenu();
  clavier::premierFocus(this, _nom);
  clavier::actionPrincipale(this, _enregistrer);
  clavier::retour(this, revenir);
  // Kept last: a coroutine may run straight away up to its first real wait, and this one uses the
  // widgets and the preferences set above.
  lancerTache(_initializePrefs(), QStringLiteral("Ouverture du formulaire produit"));
}

AjouterProduitScreen::~AjouterProduitScreen() = default;

// Stands in for a click handler on the read-only fields, since QLineEdit has no clicked signal.
// Returning true stops the event, so the field does not handle it as well; any other event or
// object goes to the base class.
bool AjouterProduitScreen::eventFilter(QObject* o, QEvent* e) {
  // The casts to QKeyEvent are reached only after the type test has found a key press, which is
  // what makes them valid.
  const bool clic = e->type() == QEvent::MouseButtonRelease ||
                    (e->type() == QEvent::KeyPress && (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return ||
                                                       static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space));
  if (clic && o == _uniteBase) {
    // The picker receives both fields here, whereas the container's own call below passes null for
    // the second one.
    lancerTache(selecteursProduit::_showUniteMesureModal(this, selecteursProduit::Formulaire::Ajout,
                                                         _uniteBase, _contenant, true),
                QStringLiteral("Unités"));
    return true;
  }
  if (clic && o == _contenant) {
    lancerTache(selecteursProduit::_showUniteMesureModal(this, selecteursProduit::Formulaire::Ajout,
                                                         _contenant, nullptr, false),
                QStringLiteral("Unités"));
    return true;
  }
  if (clic && o == _dateExp) {
    choisirDate();
    return true;
  }
  return QWidget::eventFilter(o, e);
}

// Opens the database, then loads the lists, then announces that the screen is ready. The user can
// leave during any co_await, which destroys the screen, so self is tested after each one and
// before any member is used. The other coroutines of this class follow the same rule.
QCoro::Task<> AjouterProduitScreen::_initializePrefs() {
  QPointer<AjouterProduitScreen> self(this);
  _loadSharedPreferences();
  co_await DatabaseService::instance().database();
  if (!self) co_return;
  co_await initt();
  if (!self) co_return;
  _debugShowLastProducts();
  // Ready means that loading has ended, not that it succeeded: the fetch methods log their errors
  // and return normally.
  _pret = true;
  Q_EMIT pretChange();
}

// Copies the preferences into members. A switch is on for the exact text "oui"; a missing key or
// any other text leaves it off.
void AjouterProduitScreen::_loadSharedPreferences() {
  auto& p = PreferencesStore::instance();
  const auto oui = [&](const QString& cle) { return p.texte(cle) == QLatin1String("oui"); };
  _idm = p.texte(QStringLiteral("idm"));
  _idsuc = p.texte(QStringLiteral("idsuc"));
  _online = p.texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui");
  _gros = oui(ajouterProduitScreen::kGros);
  _fournisseurs = oui(ajouterProduitScreen::kFournisseur);
  _emplacements = oui(ajouterProduitScreen::kEmplacement);
  _fidelite = oui(QStringLiteral("fidelite_client"));
  _parrainage = oui(QStringLiteral("fidelite_reseau_active"));
  const double v = lecteurNombre::valeur(p.texte(QStringLiteral("fid_valeur_point"))).value_or(0);
  // A missing, unreadable, zero or negative point value becomes 1, so the preview always
  // multiplies by a positive number.
  _valeurPoint = v > 0 ? v : 1;
  _devisePoint = p.texte(QStringLiteral("fid_devise_point")).trimmed();
  // Falls back from the currency of the points to the main one, then to "FC", so _devisePoint is
  // never left empty. The last test covers a main currency that is stored but blank.
  if (_devisePoint.isEmpty()) _devisePoint = p.texte(QStringLiteral("devise"), QStringLiteral("FC"));
  if (_devisePoint.isEmpty()) _devisePoint = QStringLiteral("FC");
  majVisibilite();
}

// The lists load one after the other. As each fetch catches its own errors, a failure in one does
// not prevent the next from being tried.
QCoro::Task<> AjouterProduitScreen::initt() {
  QPointer<AjouterProduitScreen> self(this);
  co_await fetchCategories();
  if (!self) co_return;
  co_await fetchEmplacement();
  if (!self) co_return;
  co_await fetchFournisseur();
}

// Logs the five products with the highest ids, column by column, when working on the local
// database. The catch keeps a failed query from interrupting the opening of the screen, which has
// not yet announced that it is ready.
void AjouterProduitScreen::_debugShowLastProducts() {
  if (_online) return;
  try {
    for (const Row& r : DatabaseService::instance().rawQuery(
             QStringLiteral("SELECT * FROM produits ORDER BY id DESC LIMIT 5"))) {
      QStringList colonnes;
      for (auto it = r.begin(); it != r.end(); ++it)
        colonnes << it.key() + QStringLiteral("=") + it.value().toString();
      ajouterProduitScreen::journal(QStringLiteral("📁 ") + colonnes.join(QStringLiteral(", ")));
    }
  } catch (const std::exception& e) {
    ajouterProduitScreen::journal(QStringLiteral("❌ ") + texteErreur(e));
  }
}

// Brings the blocks in line with the option members. Hiding a block clears nothing, and lireSaisie
// reads the fields whether or not they are shown.
void AjouterProduitScreen::majVisibilite() {
  _blocGros->setVisible(_gros);
  _blocFournisseur->setVisible(_fournisseurs);
  _blocEmplacement->setVisible(_emplacements);
  _blocFidelite->setVisible(_fidelite);
  _blocPoint->setVisible(!_parrainage);
  _blocParrainage->setVisible(_parrainage);
  majFidelite();
}

// Rebuilds the menu from nothing, at opening and after each switch, so that symbols and subtitles
// match the stored preferences. clear() also deletes the actions the menu owns, along with the
// items placed in them.
void AjouterProduitScreen::construireMenu() {
  _menu->clear();
  itemCommentCaMarche(_menu);
  // first() is the help entry only because it was added just after clear(), so nothing may be
  // inserted before it. The options are read when the entry is triggered, so the help sheet
  // matches the form as it then is.
  connect(_menu->actions().first(), &QAction::triggered, this,
          [this] { afficherCommentCaMarche(this, _construireFiche(optionsFiche())); });
  _menu->addSeparator();
  for (const ajouterProduitScreen::Option& o : ajouterProduitScreen::options()) {
    auto* action = new QWidgetAction(_menu);
    const QString cle = o.cle;
    auto* item = new ajouterProduitScreen::ItemOption(_menu, o.titre, [this, cle] {
      _menu->close();
      // The menu is rebuilt: not from inside the item being clicked.
      QTimer::singleShot(0, this, [this, cle] { _basculerOption(cle); });
    });
    item->setObjectName(QStringLiteral("option_") + cle);
    // Read from the preference and not from the members, which lets the loop treat the options
    // alike by key. _basculerOption must therefore store the new value before it rebuilds the
    // menu.
    const bool actif = PreferencesStore::instance().texte(cle) == QLatin1String("oui");
    item->majEtat(actif, actif ? o.actif : o.inactif);
    action->setDefaultWidget(item);
    action->setData(cle);
    _menu->addAction(action);
  }
}

// The values are given by position, so their order must follow that of OptionsFicheProduit.
OptionsFicheProduit AjouterProduitScreen::optionsFiche() const {
  return {_gros, _fournisseurs, _emplacements, _fidelite};
}

// Flips one option: stores it, then updates the member, the blocks and the menu. The new state
// comes from the stored value, so a key that was never set counts as off and its first click turns
// it on.
void AjouterProduitScreen::_basculerOption(const QString& cle) {
  auto& p = PreferencesStore::instance();
  const bool actif = p.texte(cle) != QLatin1String("oui");
  p.setString(cle, actif ? QStringLiteral("oui") : QStringLiteral("non"));
  // This runs from a zero-delay timer, so the screen may have been hidden meanwhile. The
  // preference is already saved by then; just the display work is skipped.
  if (!isVisible()) return;
  if (cle == ajouterProduitScreen::kGros) _gros = actif;
  if (cle == ajouterProduitScreen::kFournisseur) _fournisseurs = actif;
  if (cle == ajouterProduitScreen::kEmplacement) _emplacements = actif;
  majVisibilite();
  construireMenu();
  // Turning the option on reloads its list, to show current entries in the block that has just
  // appeared. Turning it off needs no load.
  if (actif && cle == ajouterProduitScreen::kFournisseur)
    lancerTache(fetchFournisseur(), QStringLiteral("Fournisseurs"));
  if (actif && cle == ajouterProduitScreen::kEmplacement)
    lancerTache(fetchEmplacement(), QStringLiteral("Emplacements"));
  BarreMessage::montrer(this,
                        actif ? QStringLiteral("Option activée. Les champs correspondants sont apparus.")
                              : QStringLiteral("Option désactivée. Les champs correspondants sont masqués."),
                        4000, theme::couleurs().accent);
}

// Proposes the sale price as the wholesale price: 1500 in one puts 1500, formatted, in the other,
// and emptying the first empties the second.
void AjouterProduitScreen::_updatePrixGros() {
  if (_pv->text().isEmpty()) {
    _prixGros->clear();
    return;
  }
  // Text that is no price is refused on saving; it must not become a wholesale price of 0.
  if (const std::optional<double> pv = lecteurNombre::lire(_pv->text()))
    _prixGros->setText(montants::formatFr(*pv));
}

// A service has no stock, so both fields are set to 0 and locked. That 0 also satisfies the
// required-field test of _ajouterProduit, which a blank quantity would fail. For the other natures
// the fields are emptied and unlocked, so changing from Produit to Consommable drops what was
// typed in them.
void AjouterProduitScreen::majNature() {
  const bool service = _nature->currentText() == QLatin1String("Service");
  if (service) {
    _qte->setText(QStringLiteral("0"));
    _stocRisque->setText(QStringLiteral("0"));
  } else {
    _qte->clear();
    _stocRisque->clear();
  }
  _qte->setEnabled(!service);
  _stocRisque->setEnabled(!service);
}

// Builds the sentence that turns points into money. With a point worth 100, 2 points for the
// buyer, nothing for the first sponsor and 1 for the second, it lists 200 for the buyer and 100
// for the second sponsor, separated by a dot.
QString AjouterProduitScreen::_equivalencePoints() const {
  // Only a preview: text that is no number shows nothing here and is refused on saving.
  const double valeurs[] = {lecteurNombre::lire(_pointAcheteur->text()).value_or(0),
                            lecteurNombre::lire(_pointParrain1->text()).value_or(0),
                            lecteurNombre::lire(_pointParrain2->text()).value_or(0)};
  // Same order as valeurs: the loop pairs a label with a number by index.
  const QString noms[] = {QStringLiteral("acheteur : "), QStringLiteral("premier parrain : "),
                          QStringLiteral("deuxième parrain : ")};
  QStringList parts;
  for (int i = 0; i < 3; ++i) {
    // Blank, unreadable, zero and negative entries are left out, and when none remains the result
    // is empty.
    if (valeurs[i] <= 0) continue;
    const double argent = valeurs[i] * _valeurPoint;
    parts << noms[i] + montants::formatMontantDocument(argent, _devisePoint);
  }
  if (parts.isEmpty()) return {};
  return QStringLiteral("Une quantité vendue vaut ") + parts.join(QStringLiteral(" · ")) + QLatin1Char('.');
}

// Refreshes the note and the preview together, since both depend on the value and currency of a
// point. Called while typing and from majVisibilite, after the preferences are read.
void AjouterProduitScreen::majFidelite() {
  _notePoints->setText(
      QStringLiteral("Pour UNE quantité vendue. Trois quantités rapportent le triple. 1 point = ") +
      ajouterProduitScreen::nombreCourt(_valeurPoint) + QLatin1Char(' ') + _devisePoint + QLatin1Char('.'));
  const QString e = _equivalencePoints();
  _equivalence->setText(e);
  // Hidden when there is nothing to say, otherwise an empty frame would stay on the form.
  _equivalence->setVisible(!e.isEmpty());
}

void AjouterProduitScreen::choisirDate() { vueProduits::choisirDateExpiration(this, _dateExp); }

// Replaces the entries of a list without losing the user's choice. A null choix means keep the
// current one; a non-null one is the entry to select. vide is the label shown when there are no
// values.
void AjouterProduitScreen::remplirListe(QComboBox* liste, const QStringList& valeurs, const QString& vide,
                                        const QString& choix) {
  // Must be read before clear(), which wipes the current text. The "vide" label is not carried
  // over either, because valeurListe turns it into an empty string.
  const QString avant = choix.isNull() ? ajouterProduitScreen::valeurListe(liste) : choix;
  liste->clear();
  if (valeurs.isEmpty()) {
    // One entry that stands for none.
    liste->setProperty("vide", true);
    liste->addItem(vide);
    liste->setCurrentIndex(0);
    return;
  }
  liste->setProperty("vide", false);
  liste->addItems(valeurs);
  // If the former choice is not among the new values, findText gives -1 and nothing is selected,
  // so the user has to choose again.
  liste->setCurrentIndex(avant.isEmpty() ? -1 : liste->findText(avant));
}

// Reads the whole form and checks its numbers. The two helpers mark a bad field and clear ok
// instead of stopping, so one attempt shows the errors of several fields; the result is empty if
// any was found.
std::optional<SaisieProduit> AjouterProduitScreen::lireSaisie() {
  bool ok = true;
  // Counts, points and the tax rate: no letters, and none of them can be below zero.
  const auto nombre = [&](QLineEdit* c, double defaut) -> double {
    const QString t = c->text().trimmed();
    // A blank field is not an error here: it takes the default given by the caller.
    if (t.isEmpty()) return defaut;
    const auto v = lecteurNombre::lire(t);
    if (!v || *v < 0) {
      erreurChamp::montrer(
          c, v ? QStringLiteral("Ne peut pas être négatif") : QStringLiteral("Nombre invalide"));
      ok = false;
      // A placeholder to go on with: ok is now false, so the structure holding it is dropped at
      // the end.
      return 0;
    }
    return *v;
  };
  const auto prix = [&](QLineEdit* c, const QString& libelle) -> double {
    lecteurNombre::ReglesMontant regles;
    // Lets optional prices such as the wholesale one stay blank. The cost and the sale price
    // cannot be blank here, as _ajouterProduit has already required them.
    regles.videVautZero = true;
    const auto v = erreurChamp::lireMontant(c, libelle, regles);
    if (!v) ok = false;
    return v.value_or(0);
  };
  SaisieProduit s;
  s.produit = _nom->text().trimmed();
  s.nature = _nature->currentText();
  s.categorie = ajouterProduitScreen::valeurListe(_categorie);
  s.emplacement = ajouterProduitScreen::valeurListe(_emplacement);
  s.fournisseur = ajouterProduitScreen::valeurListe(_fournisseur);
  s.devise = ajouterProduitScreen::valeurListe(_devise);
  s.pa = prix(_pa, QStringLiteral("Coût de revient"));
  s.pv = prix(_pv, QStringLiteral("Prix de vente"));
  s.prixGros = prix(_prixGros, QStringLiteral("Prix de gros"));
  // Blank means 1 unit per package, not 0 as for the other numbers.
  s.qteParGros = nombre(_qteParGros, 1);
  s.qte = nombre(_qte, 0);
  s.tva = nombre(_tva, 0);
  s.remise = prix(_remise, QStringLiteral("Remise programmée"));
  s.point = nombre(_point, 0);
  s.pointAcheteur = nombre(_pointAcheteur, 0);
  s.pointParrain1 = nombre(_pointParrain1, 0);
  s.pointParrain2 = nombre(_pointParrain2, 0);
  // Called for its check alone. The text itself is stored on the next line, so a minimum left
  // blank stays blank instead of becoming 0.
  nombre(_stocRisque, 0);
  s.stocRisque = _stocRisque->text().trimmed();
  s.uniteBase = _uniteBase->text().trimmed();
  s.uniteGros = _contenant->text().trimmed();
  s.barcode = _barcode->text().trimmed();
  s.dateexp = _dateExp->text().trimmed();
  if (!ok) return std::nullopt;
  return s;
}

namespace ajouterProduitScreen {
namespace {

// Whole quantities keep one decimal, unlike in nombreCourt: 5 gives "5.0" and 2.5 gives "2.5".
QString quantiteDialogue(double q) {
  if (q == std::floor(q) && std::abs(q) < 1e15) return QString::number(qint64(q)) + QStringLiteral(".0");
  return QString::number(q, 'g', 15);
}

}  // namespace
}  // namespace ajouterProduitScreen

// Asks whether to bring a deleted product back and answers true only if the user accepts. The
// deleted product is taken by value, since the coroutine is suspended while the dialog is open.
// For a quantity of 5 the text announces a new entry of 5.0; for 0, a stock at 0.
QCoro::Task<bool> AjouterProduitScreen::demanderRestauration(ProduitSupprime supprime, double qte) {
  auto* d = new QDialog(this);
  d->setObjectName(QStringLiteral("dialogueRestauration"));
  d->setWindowTitle(QStringLiteral("Code-barres déjà utilisé"));
  auto* l = disposition::colonne(d, {24, 20, 24, 16}, 12);
  l->addWidget(libelle::enveloppe(QStringLiteral("Code-barres déjà utilisé"), d, "titre"));
  auto* texte = libelle::enveloppe(
      QStringLiteral("Ce code-barres appartient au produit supprimé « ") + supprime.produit +
          QStringLiteral(
              " ». Créer une nouvelle fiche lui ferait hériter de tout son historique de stock.\n\n"
              "Restaurer cette fiche ? Elle reprendra ses ventes et mouvements, avec ") +
          (qte > 0 ? QStringLiteral("une nouvelle entrée de ") + ajouterProduitScreen::quantiteDialogue(qte)
                   : QStringLiteral("un stock à 0")) +
          QLatin1Char('.'),
      d);
  texte->setObjectName(QStringLiteral("texteRestauration"));
  l->addWidget(texte);
  const vueProduits::Boutons boutons = vueProduits::boutonsDialogue(
      d, l, QStringLiteral("annulerRestauration"), QStringLiteral("Restaurer la fiche"),
      QStringLiteral("confirmerRestauration"), "primaire");
  connect(boutons.action, &QPushButton::clicked, d, &QDialog::accept);
  clavier::retour(d);
  // The initial focus is on the cancelling button, so restoring is not what the keyboard offers
  // first.
  clavier::premierFocus(d, boutons.annuler);
  // Wrapped text needs its width before the dialog can know its height.
  d->setFixedWidth(500);
  // 48 is the sum of the left and right margins, 24 each, set on the layout above. The height is
  // thus computed for the 452 pixels the text really gets; change the margins or the width and
  // this must follow.
  texte->setMinimumHeight(texte->heightForWidth(500 - 48));
  d->adjustSize();
  poserVoile(d);
  d->open();
  // open() returns at once, and the coroutine resumes when the dialog finishes. Closing or
  // cancelling it gives a result other than Accepted, hence false. The dialog is released with
  // deleteLater because it may still be emitting that signal.
  const auto reponse = co_await qCoro(d, &QDialog::finished);
  d->deleteLater();
  co_return reponse == QDialog::Accepted;
}

// Saves the product. The checks come first and leave without changing any state; after them
// _saving, the busy button and the progress dialog are set, and they are undone at the end whether
// the save succeeded or threw.
QCoro::Task<> AjouterProduitScreen::_ajouterProduit() {
  // Ignores a second request while one is running: the coroutine gives control back to the event
  // loop, so the button or its shortcut could start it again.
  if (_saving) co_return;
  bool requis = true;
  // Goes through the four fields before leaving, so that all the blank ones are marked in one go.
  for (QLineEdit* c : {_nom, _pa, _pv, _qte})
    if (c->text().isEmpty()) {
      erreurChamp::montrer(c, QStringLiteral("Requis"));
      requis = false;
    }
  if (!requis) co_return;
  const std::optional<SaisieProduit> saisie = lireSaisie();
  if (!saisie) co_return;
  if (saisie->categorie.isEmpty()) {
    Avis::info(QStringLiteral("Veuillez sélectionner une catégorie"), 3000, window());
    co_return;
  }
  QPointer<AjouterProduitScreen> self(this);
  _saving = true;
  _enregistrer->setOccupe(true);
  QPointer<QDialog> progression =
      vueProduits::progressionBloquante(this, QStringLiteral("progressionProduit"));
  try {
    // Taken once and used for the whole operation, so a preference that changes during a wait
    // cannot send half of the save to the server and half to the local database.
    const ContexteCreation c = ContexteCreation::courant();
    // With no code given, one is generated here, before the search for a deleted product, so both
    // cases go through the same search.
    const QString bc =
        saisie->barcode.isEmpty() ? CreationProduit::_generateValidEAN13(c.idm) : saisie->barcode;
    // The server receives the category by name, while the local database receives the identifier
    // found for that name.
    const QString idCategorie =
        c.enLigne ? saisie->categorie : CreationProduit::idCategorieLocale(saisie->categorie, c.idm);
    // Created once, before the paths split, so that restoring and creating receive the same
    // identifiers.
    const IdentifiantsEntree ids = IdentifiantsEntree::nouveaux(c, horloge::maintenant());
    const Row ligne = CreationProduit::ligneCreation(*saisie, bc, idCategorie, c);
    // A copy, because the cost sheet shares _charges and could alter it while the coroutine waits.
    const QList<ChargeRevient> charges = *_charges;
    std::optional<ProduitSupprime> supprime;
    if (c.enLigne) {
      supprime = co_await CreationProduit::supprimeEnLigne(ligne, c);
      if (!self) co_return;
    } else {
      supprime = CreationProduit::supprimeLocal(bc, c);
    }
    if (supprime) {
      // The progress dialog blocks the window, so it must be out of the way before the question is
      // asked. It comes back if the user accepts.
      if (progression) progression->hide();
      const bool restaurer = co_await demanderRestauration(*supprime, saisie->qte);
      if (!self) co_return;
      // Declining stops the save: the exception goes to the handler below, which shows the reason
      // and leaves the fields as they were.
      if (!restaurer)
        throw ajouterProduitScreen::refus(QStringLiteral("Code-barres réservé par un produit supprimé"));
      if (progression) progression->show();
      if (c.enLigne) {
        co_await CreationProduit::restaurerEnLigne(supprime->id, ligne, c, ids, charges);
        if (!self) co_return;
      } else {
        CreationProduit::restaurerLocal(supprime->id, ligne, c, ids, charges);
      }
      Avis::succes(QStringLiteral("Produit restauré"), 3000, window());
    } else {
      if (c.enLigne) {
        co_await CreationProduit::creerEnLigne(ligne, c, ids, charges);
        if (!self) co_return;
      } else {
        CreationProduit::creerLocal(ligne, c, ids, charges);
      }
      Avis::succes(QStringLiteral("✅ Produit ajouté avec succès !"), 3000, window());
      reinitialiserFormulaire();
    }
  } catch (const std::exception& e) {
    // If the screen is gone, its members are gone too, so the handler leaves without a message and
    // without the cleanup below.
    if (!self) co_return;
    const QString texte = texteErreur(e);
    ajouterProduitScreen::journal(QStringLiteral("❌ Erreur détaillée: ") + texte);
    Avis::erreur(QStringLiteral("Erreur: ") + texte, 5000, window());
  }
  // Reached after a success as after a failure. The pointer is tested because the dialog may have
  // been destroyed in the meantime.
  if (progression) progression->deleteLater();
  _saving = false;
  _enregistrer->setOccupe(false);
  Q_EMIT enregistrementTermine();
}

// The text fields that a reset clears and that count as unsaved input. A field added to the form
// must be added here, or its text would pass to the next product and be lost without a question on
// leaving. The combo boxes are not part of it.
QList<QLineEdit*> AjouterProduitScreen::champsSaisis() const {
  return {_nom,          _pa,  _pv,         _prixGros, _uniteBase, _contenant, _qteParGros,    _qte,
          _barcode,      _tva, _stocRisque, _dateExp,  _remise,    _point,     _pointAcheteur, _pointParrain1,
          _pointParrain2};
}

// Disabled fields are skipped because their text was not typed: for a service, the quantity and
// the minimum hold a 0 set by majNature. Cost lines composed in the sheet count as input even when
// the text fields are blank.
bool AjouterProduitScreen::saisieEnCours() const {
  for (const QLineEdit* c : champsSaisis())
    if (c->isEnabled() && !c->text().trimmed().isEmpty()) return true;
  return !_charges->isEmpty();
}

QCoro::Task<> AjouterProduitScreen::_quitter() {
  QPointer<AjouterProduitScreen> self(this);
  if (saisieEnCours()) {
    const bool quitter = co_await questionConfirmation::demander(
        this, QStringLiteral("questionQuitterProduit"), QStringLiteral("Quitter sans enregistrer ?"),
        QStringLiteral("Ce que vous avez tapé pour ce produit sera perdu."), QStringLiteral("Rester"),
        QStringLiteral("Quitter"));
    // self is tested as well as the answer, since the screen may have been destroyed while the
    // question was open and the navigator is looked up from it.
    if (!self || !quitter) co_return;
  }
  Navigateur::de(this)->replace(QStringLiteral("ProduitsScreen"));
}

// Prepares the form for another product after a creation. The combo boxes keep their choices, so
// products of the same category and currency can be entered in a row.
void AjouterProduitScreen::reinitialiserFormulaire() {
  // Every field: the next product must not carry this one's code, date, tax or discount.
  for (QLineEdit* c : champsSaisis()) {
    c->clear();
    erreurChamp::effacer(c);
  }
  // Comes after the clearing: if the nature is still Service, it puts back the 0 that the loop has
  // just erased, without which the next save would be refused for a missing quantity.
  majNature();
  // Lines composed for this product must not follow the next one.
  _charges->clear();
  _nom->setFocus();
}

void AjouterProduitScreen::ouvrirScanner() {
  // The scanner page answers the code it read as it leaves.
  auto* page = qobject_cast<PageReponse*>(Navigateur::de(this)->push(QStringLiteral("ScannerScreen")));
  // The cast gives null if the page pushed is not one that answers, and then there is nothing to
  // connect. The slot is tied to this screen, so an answer cannot reach it once it is destroyed.
  if (page)
    connect(page, &PageReponse::repondu, this, [this](const QVariant& v) { codeScanne(v.toString()); });
}

// An empty answer leaves the barcode already in the field. The code is set before the sound is
// played, and a sound that fails is only logged, so it cannot cost the user the scan.
void AjouterProduitScreen::codeScanne(const QString& code) {
  if (code.isEmpty()) return;
  _barcode->setText(code);
  try {
    LecteurSon::instance().jouer(sons::kBip);
  } catch (const std::exception& e) {
    ajouterProduitScreen::journal(QStringLiteral("Erreur son : ") + texteErreur(e));
  }
}

// Opens the cost sheet on the current cost, or on 0 if the field is blank or unreadable. The sheet
// receives _charges itself, not a copy, so the lines composed there are the ones _ajouterProduit
// saves.
void AjouterProduitScreen::_composerCoutRevient() {
  const double pa = lecteurNombre::lire(_pa->text()).value_or(0);
  // Guards the callback, which runs later and may find the field already destroyed.
  QPointer<QLineEdit> champ(_pa);
  ouvrirCoutRevient(this, QString(), PreferencesStore::instance().texte(QStringLiteral("devise")), pa,
                    _charges, [champ](double total) {
                      if (champ) champ->setText(montants::formatFr(total));
                    });
}

// Differs from call to call through the time and the suffix of queueIu. The callers take one value
// and use it for the single row they create.
QString AjouterProduitScreen::_nouvelIu() const {
  return horloge::maintenant().toString(formatsDate::kHorodatage) + QStringLiteral("L") + queueIu();
}

// Says nothing if the screen is hidden, as the message bar would then have nowhere to appear.
void AjouterProduitScreen::_direResultat(const QString& message, bool erreur) {
  if (!isVisible()) return;
  BarreMessage::montrer(this, message, 4000, erreur ? theme::kRougeErreur : theme::kVertSucces);
}

// Asks for a name in a small dialog. The result is empty as an optional when the user cancels, and
// holds the trimmed text when they accept, which may itself be an empty string: the caller must
// test both.
QCoro::Task<std::optional<QString>> AjouterProduitScreen::_demanderNom(QString titre, QString libelle,
                                                                       QString indice, QString aide) {
  auto* d = new QDialog(this);
  d->setObjectName(QStringLiteral("dialogueCreationRapide"));
  d->setWindowTitle(titre);
  d->setMinimumWidth(400);
  auto* l = disposition::colonne(d, {24, 20, 24, 16}, 10);
  l->addWidget(libelle::enveloppe(titre, d, "titre"));
  l->addWidget(libelle::enveloppe(libelle, d));
  auto* champ = saisie::champ(d, QStringLiteral("champNomRapide"), indice);
  champ->setAccessibleName(libelle);
  l->addWidget(champ);
  l->addWidget(libelle::enveloppe(aide, d, "petit"));
  QPushButton* creer =
      vueProduits::boutonsDialogue(d, l, QStringLiteral("annulerCreationRapide"), QStringLiteral("Créer"),
                                   QStringLiteral("creerCreationRapide"), "primaire")
          .action;
  // Shared between this coroutine and the click handler, each holding its own reference, so the
  // value remains valid whichever of them goes first.
  auto resultat = std::make_shared<std::optional<QString>>();
  connect(creer, &QPushButton::clicked, d, [d, champ, resultat] {
    *resultat = champ->text().trimmed();
    d->accept();
  });
  clavier::actionPrincipale(d, creer);
  clavier::retour(d);
  clavier::premierFocus(d, champ);
  poserVoile(d);
  d->open();
  co_await qCoro(d, &QDialog::finished);
  d->deleteLater();
  co_return *resultat;
}

namespace ajouterProduitScreen {
namespace {
// A missing status, or one that is not a string, reads as empty and so counts as a refusal.
bool accepte(const QJsonObject& o) {
  const QString s = o.value(QStringLiteral("status")).toString();
  return s == QLatin1String("success") || s == QLatin1String("ok");
}

// Gives the exception a text even when the server explains nothing.
QString refusRapide(const QJsonObject& o) {
  const QString m = serveur::message(o);
  return m.isEmpty() ? QStringLiteral("refus du serveur") : m;
}
}  // namespace
}  // namespace ajouterProduitScreen

// Sends an "add" request and returns normally only if the server accepted it; any other outcome is
// an exception, which _creationRapide shows to the user. Three stages are tested in turn: the HTTP
// status, the reply itself, then the status inside its JSON.
QCoro::Task<> AjouterProduitScreen::_callUrl(QString chemin, ChampsFormulaire champs) {
  champs.prepend(qMakePair(QStringLiteral("action"), QStringLiteral("add")));
  ReponseServeur rep = co_await ServeurClient::instance().postFormulaire(
      chemin, champs, horloge::delaiMs(kDelaiAjoutRapideMs));
  // A status of 0 is let through so that the next test reports the failure with its own text
  // instead of "HTTP 0".
  if (rep.statutHttp != 0 && rep.statutHttp != 200)
    throw ErreurMeruva(QStringLiteral("HTTP ") + QString::number(rep.statutHttp));
  if (!rep.ok()) throw ErreurMeruva(rep.texteEchec());
  // An answer that is no JSON object counts as empty: a refusal.
  const QJsonDocument doc = QJsonDocument::fromJson(rep.corps);
  const QJsonObject o = doc.isObject() ? doc.object() : QJsonObject();
  if (!ajouterProduitScreen::accepte(o)) throw ErreurMeruva(ajouterProduitScreen::refusRapide(o));
}

// The texts of one quick creation, filled by position in the _creer…Rapide methods: changing the
// order of the fields means changing those lists too.
struct AjouterProduitScreen::CreationRapide {
  QString titre, libelle, indice, aide;
  // "%1" stands for the name.
  QString succes;
  // The error text is appended directly to it, so it has to end with its own colon and space.
  QString echec;
};

// The common path of the quick creations: ask for a name, have creer add it, select the entry and
// report. creer returns the name to select, which may differ from the one typed, and valeurs gives
// the list as last loaded. The arguments are taken by value because they must outlive the caller,
// which returns while the dialog is open.
QCoro::Task<> AjouterProduitScreen::_creationRapide(CreationRapide c, QComboBox* liste,
                                                    std::function<QCoro::Task<QString>(QString)> creer,
                                                    std::function<QStringList()> valeurs) {
  QPointer<AjouterProduitScreen> self(this);
  const std::optional<QString> nom = co_await _demanderNom(c.titre, c.libelle, c.indice, c.aide);
  if (!self) co_return;
  // Cancelling and confirming a blank name are treated alike: nothing is created, but the end
  // signal is still emitted.
  if (!nom || nom->isEmpty()) {
    Q_EMIT creationRapideTerminee();
    co_return;
  }
  try {
    const QString choisi = co_await creer(*nom);
    if (!self) co_return;
    // creer has normally reloaded the list by now. The name can still be absent, for instance if
    // the reload failed, which is only logged, or gave way to a newer one; it is then added by
    // hand so that the new entry can be selected. The empty label is never shown here, as the list
    // holds at least that name.
    if (liste->findText(choisi) < 0) remplirListe(liste, valeurs() << choisi, {}, choisi);
    liste->setCurrentIndex(liste->findText(choisi));
    _direResultat(c.succes.arg(choisi), false);
  } catch (const std::exception& e) {
    if (!self) co_return;
    _direResultat(c.echec + texteErreur(e), true);
  }
  Q_EMIT creationRapideTerminee();
}

// Not a coroutine itself: it hands its texts and functions to _creationRapide and returns that
// task. The last function is called after the creation, so it sees the categories as reloaded and
// not as they are now.
QCoro::Task<> AjouterProduitScreen::_creerCategorieRapide() {
  return _creationRapide(
      {QStringLiteral("Nouvelle catégorie"), QStringLiteral("Nom de la catégorie"),
       QStringLiteral("Boissons, Lubrifiants, Papeterie…"),
       QStringLiteral(
           "Une catégorie est une famille de produits. Elle sert à retrouver vos articles et à lire vos "
           "rapports par famille."),
       QStringLiteral("Catégorie « %1 » créée et sélectionnée."), QStringLiteral("Catégorie non créée : ")},
      _categorie, [this](QString nom) { return _ajouterCategorie(nom); },
      [this] { return ajouterProduitScreen::listeCategories(_categories); });
}

QCoro::Task<> AjouterProduitScreen::_creerFournisseurRapide() {
  return _creationRapide(
      {QStringLiteral("Nouveau fournisseur"), QStringLiteral("Nom du fournisseur"),
       QStringLiteral("Dépôt Central, Kin Boissons, Grossiste Lemba…"),
       QStringLiteral(
           "Vous pourrez compléter son téléphone et son adresse plus tard, dans l'écran Fournisseurs."),
       QStringLiteral("Fournisseur « %1 » créé et sélectionné."), QStringLiteral("Fournisseur non créé : ")},
      _fournisseur, [this](QString nom) { return _ajouterFournisseur(nom); },
      [this] { return _listeFournisseurs; });
}

QCoro::Task<> AjouterProduitScreen::_creerEmplacementRapide() {
  return _creationRapide(
      {QStringLiteral("Nouvel emplacement"), QStringLiteral("Code de l'emplacement"),
       QStringLiteral("Rayon 3, Dépôt, Réserve, Vitrine…"),
       QStringLiteral(
           "Indiquez où la marchandise se range. Dans un grand local, c'est ce qui vous évite de chercher."),
       QStringLiteral("Emplacement « %1 » créé et sélectionné."), QStringLiteral("Emplacement non créé : ")},
      _emplacement, [this](QString code) { return _ajouterEmplacement(code); },
      [this] { return _listeEmplacements; });
}

// Adds a category and returns the name to select. Online, a refusal arrives as an exception and
// the list is not reloaded. Locally, the comparison ignores case: typing "boissons" when
// "Boissons" exists inserts nothing and returns "Boissons".
QCoro::Task<QString> AjouterProduitScreen::_ajouterCategorie(QString nom) {
  QPointer<AjouterProduitScreen> self(this);
  const QString idm = PreferencesStore::instance().texte(QStringLiteral("idm"));
  const QString iu = _nouvelIu();
  QString choisi = nom;
  if (_online) {
    co_await CreationProduit::appelerLeServeur(
        QStringLiteral("add_categorie"),
        champAP2("idm", idm) + champAP2("categorie", nom) + champAP2("iu", iu));
    if (!self) co_return choisi;
  } else {
    auto& db = DatabaseService::instance();
    const Rows existe = db.rawQuery(
        QStringLiteral("SELECT categorie FROM categories WHERE upper(categorie) = ? AND idm = ? AND ") +
            categoriesProduits::kVivante + QStringLiteral(" LIMIT 1"),
        {nom.toUpper(), idm});
    // The existing entry is the one selected, so that the product names it by its reference.
    if (existe.isEmpty())
      db.insert(QStringLiteral("categories"), ajouterProduitScreen::ligneCategorie(nom, iu, idm),
                Conflit::Replace);
    else
      choisi = existe.first().value(QStringLiteral("categorie")).toString();
  }
  // Reloaded before returning, so that _creationRapide finds the new entry in the list.
  co_await fetchCategories();
  co_return choisi;
}

// Adds a supplier unless a live one has exactly this name for the same idm; in that case nothing
// is inserted and the existing one is selected by that name. The contact details are sent empty.
QCoro::Task<QString> AjouterProduitScreen::_ajouterFournisseur(QString nom) {
  QPointer<AjouterProduitScreen> self(this);
  auto& p = PreferencesStore::instance();
  const QString idm = p.texte(QStringLiteral("idm"));
  const QString suc = p.texte(QStringLiteral("idsuc"));
  const QString iu = _nouvelIu();
  if (_online) {
    co_await _callUrl(QStringLiteral("/meruva/mob/api_fournisseurs.php"),
                      champAP2("nom", nom) + champAP2("tel", {}) + champAP2("email", {}) +
                          champAP2("adresse", {}) + champAP2("idm", idm) + champAP2("id_suc", suc) +
                          champAP2("iu", iu));
    if (!self) co_return nom;
  } else {
    auto& db = DatabaseService::instance();
    if (db.rawQuery(QStringLiteral(
                        "SELECT id FROM fournisseurs WHERE nom = ? AND idm = ? AND status = '0' LIMIT 1"),
                    {nom, idm})
            .isEmpty())
      db.insert(QStringLiteral("fournisseurs"), ajouterProduitScreen::ligneFournisseur(nom, idm, suc, iu),
                Conflit::Replace);
  }
  co_await fetchFournisseur();
  co_return nom;
}

// Works like _ajouterCategorie, but a code is compared within one branch: the same code may exist
// under another id_suc without preventing the insertion here.
QCoro::Task<QString> AjouterProduitScreen::_ajouterEmplacement(QString code) {
  QPointer<AjouterProduitScreen> self(this);
  auto& p = PreferencesStore::instance();
  const QString idm = p.texte(QStringLiteral("idm"));
  const QString suc = p.texte(QStringLiteral("idsuc"));
  const QString iu = _nouvelIu();
  QString choisi = code;
  if (_online) {
    co_await _callUrl(
        QStringLiteral("/meruva/mob/api_emplacement.php"),
        champAP2("code", code) + champAP2("idm", idm) + champAP2("id_suc", suc) + champAP2("iu", iu));
    if (!self) co_return choisi;
  } else {
    auto& db = DatabaseService::instance();
    const Rows existe =
        db.rawQuery(QStringLiteral("SELECT code FROM emplacement_produits WHERE upper(code) = ? AND "
                                   "idm = ? AND id_suc = ? AND status = '0' LIMIT 1"),
                    {code.toUpper(), idm, suc});
    if (existe.isEmpty())
      db.insert(QStringLiteral("emplacement_produits"),
                ajouterProduitScreen::ligneEmplacement(code, idm, suc, iu), Conflit::Replace);
    else
      choisi = existe.first().value(QStringLiteral("code")).toString();
  }
  co_await fetchEmplacement();
  co_return choisi;
}

// Reloads the categories and fills the list, keeping the current choice if it still exists. On an
// error the former list stays in place and the failure is only logged, so callers cannot tell from
// the return that it failed.
QCoro::Task<> AjouterProduitScreen::fetchCategories() {
  QPointer<AjouterProduitScreen> self(this);
  // Numbers this request. If a second load starts while the first waits, the counter goes from 1
  // to 2; when the first resumes it finds 1 against 2 and drops its result, so a late answer
  // cannot overwrite a newer one.
  const quint64 demande = ++_demandeCategories;
  try {
    Rows lignes;
    if (_online) {
      const QJsonObject rep =
          co_await CreationProduit::appelerLeServeur(QStringLiteral("get_categories"), champAP2("idm", _idm));
      if (!self) co_return;
      // Categories arrive as objects and are kept as rows, like those of the local database, so
      // listeCategories reads both. Suppliers and locations arrive as plain values.
      for (const QJsonValue& v : rep.value(QStringLiteral("data")).toArray())
        lignes.append(v.toObject().toVariantMap());
    } else {
      lignes = categoriesProduits::vivantes(_idm);
    }
    // Placed before the first write, so an outdated request changes neither _categories nor the
    // combo box.
    if (demande != _demandeCategories) co_return;
    _categories = lignes;
    if (lignes.isEmpty())
      ajouterProduitScreen::journal(QStringLiteral("⚠️ Aucune catégorie trouvée !"));
    remplirListe(_categorie, ajouterProduitScreen::listeCategories(_categories),
                 QStringLiteral("Aucune catégorie"), QString());
  } catch (const std::exception& e) {
    if (!self) co_return;
    ajouterProduitScreen::journal(QStringLiteral("❌ Erreur fetchCategories: ") + texteErreur(e));
  }
}

// Same course as fetchCategories, with a counter of its own so that loading one list does not
// cancel the loading of another.
QCoro::Task<> AjouterProduitScreen::fetchFournisseur() {
  QPointer<AjouterProduitScreen> self(this);
  const quint64 demande = ++_demandeFournisseurs;
  try {
    QStringList noms;
    if (_online) {
      const QJsonObject rep = co_await CreationProduit::appelerLeServeur(QStringLiteral("get_fournisseurs"),
                                                                         champAP2("idm", _idm));
      if (!self) co_return;
      for (const QJsonValue& v : rep.value(QStringLiteral("data")).toArray()) noms << serveur::texte(v);
    } else {
      for (const Row& r : DatabaseService::instance().rawQuery(
               QStringLiteral("SELECT nom FROM fournisseurs WHERE idm = ? AND status = '0'"), {_idm}))
        noms << r.value(QStringLiteral("nom")).toString();
    }
    if (demande != _demandeFournisseurs) co_return;
    // Kept besides the combo box, because _creationRapide needs the real names to rebuild the
    // list, without the label shown when there are none.
    _listeFournisseurs = noms;
    remplirListe(_fournisseur, noms, QStringLiteral("Aucun fournisseur"), QString());
  } catch (const std::exception& e) {
    if (!self) co_return;
    ajouterProduitScreen::journal(QStringLiteral("❌ Erreur fetchFournisseur: ") + texteErreur(e));
  }
}

// Here the request also carries the branch, online and locally alike, since locations belong to
// one branch while suppliers are read for the whole idm.
QCoro::Task<> AjouterProduitScreen::fetchEmplacement() {
  QPointer<AjouterProduitScreen> self(this);
  const quint64 demande = ++_demandeEmplacements;
  try {
    QStringList codes;
    if (_online) {
      const QJsonObject rep = co_await CreationProduit::appelerLeServeur(
          QStringLiteral("get_emplacements"), champAP2("idm", _idm) + champAP2("id_suc", _idsuc));
      if (!self) co_return;
      for (const QJsonValue& v : rep.value(QStringLiteral("data")).toArray()) codes << serveur::texte(v);
    } else {
      for (const Row& r : DatabaseService::instance().rawQuery(
               QStringLiteral(
                   "SELECT code FROM emplacement_produits WHERE idm = ? AND id_suc = ? AND status = '0'"),
               {_idm, _idsuc}))
        codes << r.value(QStringLiteral("code")).toString();
    }
    // Needed after the local query too, where it simply passes: nothing has been awaited, so no
    // other request can have taken a number.
    if (demande != _demandeEmplacements) co_return;
    _listeEmplacements = codes;
    remplirListe(_emplacement, codes, QStringLiteral("Aucun emplacement"), QString());
  } catch (const std::exception& e) {
    if (!self) co_return;
    ajouterProduitScreen::journal(QStringLiteral("❌ Erreur fetchEmplacement: ") + texteErreur(e));
  }
}
