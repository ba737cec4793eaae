/*
 * Shows the edit form of one product and drives its save. The constructor builds the fields behind
 * a waiting page, then starts a task that fills them, applies the preferences, loads the choice
 * lists and the number of branches, and only then shows the form; the exact stock follows.
 * Read-only fields open their chooser through the event filter. _modifierProduit checks the input,
 * asks how far a new price applies and hands one request to ModificationProduit. The coroutines
 * may outlive the screen, so they hold a QPointer to it and test it after a wait before touching
 * the screen again.
 */
#include "produits/modifier_produit_screen.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/database_service.h"
#include "core/devises_entreprise.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "produits/cout_revient_sheet.h"
#include "produits/modification_produit.h"
#include "produits/selecteurs_produit.h"
#include "produits/vue_produits.h"
#include "stock/stock_service.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/bouton_occupe.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/question_confirmation.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace modifierProduitScreen {
namespace {

void journal(const QString& ligne) { qInfo().noquote() << ligne; }

// A read-only field made here invites a tap. The constructor must also install the event filter on
// it, or nothing opens and its value cannot be changed.
QLineEdit* champ(const char* nom, QWidget* parent, bool lectureSeule = false) {
  auto* c = new QLineEdit(parent);
  c->setObjectName(QString::fromLatin1(nom));
  c->setReadOnly(lectureSeule);
  if (lectureSeule) c->setPlaceholderText(QStringLiteral("Toucher pour choisir"));
  return c;
}

QString court(double v) {
  // Whole values print without decimals or exponent: 12.0 gives "12" and 12.5 gives "12.5". The
  // bound keeps the cast within qint64, and infinity or NaN fails the test and goes to the general
  // form.
  if (v == std::floor(v) && std::abs(v) < 1e15) return QString::number(qint64(v));
  return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// Empty is 0; "12,5" is 12.5; any other text that is no number is refused under its field, and so
// is a negative count, rate or number of points.
double lireChamp(QLineEdit* c, bool& lisible) {
  // Fields share one `lisible` flag, which is only ever lowered here. A later good field cannot
  // hide an earlier bad one, and the caller tests it once after reading them all.
  const QString t = c->text().trimmed();
  if (t.isEmpty()) return 0;
  const auto v = lecteurNombre::lire(t);
  // "-3" is a number and gets the message about negatives; "abc" is none and gets the general one.
  // The 0 returned in both cases is a filler that the caller must not save.
  if (!v || *v < 0) {
    erreurChamp::montrer(c,
                         v ? QStringLiteral("Ne peut pas être négatif") : lecteurNombre::messageInvalide());
    lisible = false;
    return 0;
  }
  return *v;
}

// A whole count, empty for none; a fraction or letters are refused, never stored as 0.
std::optional<qint64> lireStockMinimum(QLineEdit* c) {
  // Refusal is told by an empty optional rather than by a flag, since 0 is a normal answer here:
  // it is what an empty field gives.
  const QString t = c->text().trimmed();
  if (t.isEmpty()) return 0;
  const std::optional<qint64> n = lecteurNombre::lireEntier(t);
  if (!n || *n < 0) {
    erreurChamp::montrer(c,
                         n ? QStringLiteral("Ne peut pas être négatif") : lecteurNombre::messageInvalide());
    return std::nullopt;
  }
  return n;
}

// A price typed here: empty is 0 (the price itself is checked as required first), never negative.
double lirePrix(QLineEdit* c, const QString& libelle, bool& lisible) {
  lecteurNombre::ReglesMontant regles;
  regles.videVautZero = true;
  // The reader marks the field itself when it refuses the text. Here the refusal is only passed on
  // through the shared flag, as in lireChamp.
  const std::optional<double> v = erreurChamp::lireMontant(c, libelle, regles);
  if (!v) lisible = false;
  return v.value_or(0);
}

}  // namespace
}  // namespace modifierProduitScreen

// The cost lines live behind a shared pointer that is handed to the cost sheet at each opening, so
// one list serves for as long as the screen lasts.
ModifierProduitScreen::ModifierProduitScreen(const QVariantMap& produit, QWidget* parent)
    : QWidget(parent), _produit(produit), _charges(std::make_shared<QList<ChargeRevient>>()) {
  auto* racine = vueProduits::racine(this, QStringLiteral("ModifierProduitScreen"));
  // Used by the back button and by the keyboard's way back, so both ask before unsaved input is
  // dropped.
  const auto revenir = [this] {
    lancerTache(_quitter(), QStringLiteral("Sortie de la modification d'un produit"));
  };
  const vueProduits::Barre barre =
      vueProduits::ouvrirBarre(this, QStringLiteral("retourModifierProduit"), revenir);
  auto* titre =
      libelle::enveloppe(_produit.value(QStringLiteral("produit")).toString(), barre.widget, "titre");
  titre->setObjectName(QStringLiteral("titreModifierProduit"));
  barre.rangee->addWidget(titre, 1);
  vueProduits::fermerBarre(this, barre, racine);

  auto* corps = new QWidget(this);
  // The order of the pages counts: the waiting page is index 0 and the form index 1, which is the
  // index the loading task switches to.
  _pile = new QStackedLayout(corps);
  auto* attente = new QWidget(corps);
  auto* la = new QVBoxLayout(attente);
  la->addStretch();
  la->addWidget(new Anneau(40, attente), 0, Qt::AlignCenter);
  la->addStretch();
  _pile->addWidget(attente);
  racine->addWidget(corps, 1);

  const vueProduits::Formulaire f = vueProduits::formulaire(corps, QStringLiteral("formulaireModification"));
  _pile->addWidget(f.defil);
  QWidget* form = f.form;
  QVBoxLayout* l = f.colonne;

  _nom = modifierProduitScreen::champ("champNom", form);
  l->addWidget(vueProduits::bloc(QStringLiteral("Nom du Produit ou Service"), _nom, form));
  _pa = modifierProduitScreen::champ("champCoutRevient", form);
  auto* calc = vueProduits::boutonChamp("composerCoutRevient", QStringLiteral("🧮"),
                                        QStringLiteral("Composer le coût de revient"), form);
  connect(calc, &QToolButton::clicked, this, [this] {
    // The sheet gives its total through a callback that may run after this field is gone, hence
    // the guarded pointer.
    QPointer<QLineEdit> champ(_pa);
    // The sheet opens from what the fields hold now, not from the stored product. A cost that
    // cannot be read starts it at 0 and is not marked as an error here.
    ouvrirCoutRevient(this, StockService::bcStr(_produit.value(QStringLiteral("barcode"))), _devise->text(),
                      lecteurNombre::lire(_pa->text()).value_or(0), _charges, [champ](double total) {
                        if (champ) champ->setText(montants::formatFr(total));
                      });
  });
  l->addWidget(vueProduits::bloc(QStringLiteral("Coût de Revient"), _pa, form, calc));
  _pv = modifierProduitScreen::champ("champPrixVente", form);
  _pv->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  auto* marge = vueProduits::boutonChamp("margePourcentage", QStringLiteral("%"),
                                         QStringLiteral("Prix par marge"), form);
  connect(marge, &QToolButton::clicked, this, [this] {
    selecteursProduit::_showPercentageDialog(this, selecteursProduit::Formulaire::Modification, _pa, _pv,
                                             _prixGros, _devise->text());
  });
  l->addWidget(vueProduits::bloc(QStringLiteral("Prix de Vente"), _pv, form, marge));

  // The wholesale fields share one container so that a preference can hide them together. Hidden
  // fields are still read on saving, and the wholesale price is sent even then.
  _blocGros = new QWidget(form);
  auto* lg = disposition::colonne(_blocGros, {}, 12);
  _prixGros = modifierProduitScreen::champ("champPrixGros", _blocGros);
  lg->addWidget(vueProduits::bloc(QStringLiteral("Prix de gros"), _prixGros, _blocGros));
  _uniteBase = modifierProduitScreen::champ("champUniteBase", _blocGros, true);
  lg->addWidget(vueProduits::bloc(QStringLiteral("Unité de base"), _uniteBase, _blocGros));
  _contenant = modifierProduitScreen::champ("champContenant", _blocGros, true);
  lg->addWidget(vueProduits::bloc(QStringLiteral("Contenant (Unité de gros)"), _contenant, _blocGros));
  _qteParGros = modifierProduitScreen::champ("champQteParGros", _blocGros);
  lg->addWidget(vueProduits::bloc(QStringLiteral("Nombre contenu en gros"), _qteParGros, _blocGros));
  l->addWidget(_blocGros);

  _qte = modifierProduitScreen::champ("champQuantite", form);
  // Made read-only here rather than by champ(), whose placeholder would invite the user to choose
  // a value. A click on this field explains where the quantity is changed.
  _qte->setReadOnly(true);
  _qte->setToolTip(QStringLiteral("Ce champ affiche uniquement la quantité actuelle."));
  l->addWidget(vueProduits::bloc(QStringLiteral("Quantité Actuelle en Stock"), _qte, form));
  _barcode = modifierProduitScreen::champ("champCodeBarres", form);
  l->addWidget(vueProduits::bloc(QStringLiteral("Code-barres"), _barcode, form));
  _stocRisque = modifierProduitScreen::champ("champStockMinimum", form);
  l->addWidget(vueProduits::bloc(QStringLiteral("Stock Minimum"), _stocRisque, form));
  _categorie = modifierProduitScreen::champ("champCategorie", form, true);
  l->addWidget(vueProduits::bloc(QStringLiteral("Catégorie"), _categorie, form));
  _emplacement = modifierProduitScreen::champ("champEmplacement", form, true);
  _blocEmplacement = vueProduits::bloc(QStringLiteral("Emplacement"), _emplacement, form);
  l->addWidget(_blocEmplacement);

  // This block and the single loyalty field below replace each other: the preferences show one of
  // them at most. Both are always built, because filling and saving use their fields without
  // testing for them.
  _blocParrainage = carte::cadre(form);
  auto* lpar = disposition::colonne(_blocParrainage, {14, 12, 14, 12}, 8);
  _pointAcheteur = modifierProduitScreen::champ("champPointsAcheteur", _blocParrainage);
  lpar->addWidget(
      vueProduits::bloc(QStringLiteral("Points pour celui qui achète"), _pointAcheteur, _blocParrainage));
  _pointParrain1 = modifierProduitScreen::champ("champPointsParrain1", _blocParrainage);
  lpar->addWidget(
      vueProduits::bloc(QStringLiteral("Points pour le premier parrain"), _pointParrain1, _blocParrainage));
  _pointParrain2 = modifierProduitScreen::champ("champPointsParrain2", _blocParrainage);
  lpar->addWidget(
      vueProduits::bloc(QStringLiteral("Points pour le deuxième parrain"), _pointParrain2, _blocParrainage));
  // Left empty for now: its text needs the value and the currency of a point, which come with the
  // preferences.
  _notePoints = libelle::enveloppe({}, _blocParrainage, "discret");
  _notePoints->setObjectName(QStringLiteral("notePoints"));
  lpar->addWidget(_notePoints);
  l->addWidget(_blocParrainage);
  _point = modifierProduitScreen::champ("champPoint", form);
  _blocPoint = vueProduits::bloc(QStringLiteral("Point de fidélité"), _point, form);
  l->addWidget(_blocPoint);
  _fournisseur = modifierProduitScreen::champ("champFournisseur", form, true);
  _blocFournisseur = vueProduits::bloc(QStringLiteral("Fournisseur"), _fournisseur, form);
  l->addWidget(_blocFournisseur);
  _nature = modifierProduitScreen::champ("champNature", form, true);
  l->addWidget(vueProduits::bloc(QStringLiteral("Nature"), _nature, form));
  _devise = modifierProduitScreen::champ("champDevise", form, true);
  l->addWidget(vueProduits::bloc(QStringLiteral("Devise"), _devise, form));
  _remise = modifierProduitScreen::champ("champRemise", form);
  l->addWidget(vueProduits::bloc(QStringLiteral("Remise programmée"), _remise, form));
  _tva = modifierProduitScreen::champ("champTva", form);
  l->addWidget(vueProduits::bloc(QStringLiteral("TVA"), _tva, form));
  _dateExp = modifierProduitScreen::champ("champDateExpiration", form, true);
  l->addWidget(vueProduits::bloc(QStringLiteral("Date d'expiration"), _dateExp, form));

  _modifier = bouton::regle(new BoutonOccupe(QStringLiteral("Modifier"), form), "primaire",
                            QStringLiteral("modifierProduit"), 48);
  connect(_modifier, &QPushButton::clicked, this,
          [this] { lancerTache(_modifierProduit(), QStringLiteral("Modification d'un produit")); });
  l->addWidget(_modifier);
  l->addStretch();

  // The fields whose click or key press opens something. Each one needs its own branch in
  // eventFilter; a field listed here without one would behave as a plain read-only field.
  for (QLineEdit* c :
       {_uniteBase, _contenant, _qte, _categorie, _emplacement, _fournisseur, _nature, _devise, _dateExp})
    c->installEventFilter(this);
  clavier::premierFocus(this, _nom);
  clavier::actionPrincipale(this, _modifier);
  clavier::retour(this, revenir);
  // Must stay last. The task runs at once up to its first wait, and by then it has already filled
  // the fields and shown or hidden the blocks.
  lancerTache(chargerReglagesEtDonnees(), QStringLiteral("Ouverture de la modification d'un produit"));
}

ModifierProduitScreen::~ModifierProduitScreen() = default;

bool ModifierProduitScreen::eventFilter(QObject* o, QEvent* e) {
  // The cast to QKeyEvent is evaluated only once the type is known to be a key press.
  const bool clic = e->type() == QEvent::MouseButtonRelease ||
                    (e->type() == QEvent::KeyPress && (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return ||
                                                       static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space));
  // Everything else, such as painting, focus changes and the Tab key, goes on as usual, so the
  // user can still move through these fields.
  if (!clic) return QWidget::eventFilter(o, e);
  using selecteursProduit::Formulaire;
  if (o == _uniteBase)
    lancerTache(selecteursProduit::_showUniteMesureModal(this, Formulaire::Modification, _uniteBase,
                                                         _contenant, true),
                QStringLiteral("Unités"));
  else if (o == _contenant)
    lancerTache(
        selecteursProduit::_showUniteMesureModal(this, Formulaire::Modification, _contenant, nullptr, false),
        QStringLiteral("Unités"));
  else if (o == _qte)
    _showInfoQuantite();
  else if (o == _categorie)
    selecteursProduit::_showCategoryModal(this, _categorie, _categories);
  else if (o == _emplacement)
    selecteursProduit::_showCategoryModal(this, _emplacement, _listeEmplacements);
  else if (o == _fournisseur)
    selecteursProduit::_showCategoryModal(this, _fournisseur, _listeFournisseurs);
  else if (o == _nature)
    selecteursProduit::_showCategoryModal(
        this, _nature, {QStringLiteral("Produit"), QStringLiteral("Service"), QStringLiteral("Consommable")});
  else if (o == _devise)
    selecteursProduit::_showCategoryModal(this, _devise, devisesEntreprise::toutes());
  else if (o == _dateExp)
    choisirDate();
  else
    return QWidget::eventFilter(o, e);
  // The click or key has been used up by the chooser and does not reach the field.
  return true;
}

void ModifierProduitScreen::_initControllers() {
  // Two readers of the same product: a missing text stays empty, while a missing number shows as
  // 0.
  const auto t = [this](const char* cle) { return enTexte::lisible(_produit, cle); };
  const auto n = [this](const char* cle) { return enTexte::lisible(_produit, cle, QStringLiteral("0")); };
  _nom->setText(t("produit"));
  // Prices go through the number reader and are then formatted for display, whatever type the row
  // holds them in.
  const auto prix = [this](const char* cle) {
    return montants::formatFr(lecteurNombre::champ(_produit, cle));
  };
  _pa->setText(prix("pa"));
  _pv->setText(prix("pv"));
  _prixGros->setText(prix("prix_gros"));
  _uniteBase->setText(t("unite_base"));
  _contenant->setText(t("unite_gros"));
  _qteParGros->setText(n("qte_par_gros"));
  _qte->setText(n("qte"));
  // Shown in the same normal form that the save uses to compare, so a code left alone is not taken
  // for a barcode change.
  _barcode->setText(StockService::bcStr(_produit.value(QStringLiteral("barcode"))));
  _stocRisque->setText(n("stoc_risque"));
  _categorie->setText(t("id_categorie"));
  _emplacement->setText(t("emplacement"));
  _fournisseur->setText(t("fournisseur"));
  _nature->setText(t("nature"));
  _devise->setText(t("devise"));
  _remise->setText(prix("remise"));
  _tva->setText(n("tva"));
  _dateExp->setText(t("dateexp"));
  _point->setText(n("point"));
  // A buyer's figure that is absent or 0 falls back on the product's ordinary points: with
  // point_acheteur 0 and point 5, the field opens at 5.
  const double acheteur = lecteurNombre::champ(_produit, "point_acheteur");
  _pointAcheteur->setText(
      modifierProduitScreen::court(acheteur > 0 ? acheteur : lecteurNombre::champ(_produit, "point")));
  _pointParrain1->setText(modifierProduitScreen::court(lecteurNombre::champ(_produit, "point_parrain1")));
  _pointParrain2->setText(modifierProduitScreen::court(lecteurNombre::champ(_produit, "point_parrain2")));
  // Only what the user types afterwards replaces the wholesale price.
  connect(_pv, &QLineEdit::textChanged, this, &ModifierProduitScreen::_updatePrixGros);
  // Taken last, once every field is filled. A field set after this line would make an untouched
  // form look edited.
  _saisiesInitiales = saisies();
}

QStringList ModifierProduitScreen::saisies() const {
  QStringList t;
  // The quantity is left out on purpose of the comparison: the stock refresh rewrites it without
  // the user, and that must not bring up the question on leaving. A new editable field has to be
  // added here, or its changes are lost without a warning.
  for (const QLineEdit* c :
       {_nom,     _pa,          _pv,        _prixGros,    _uniteBase,     _contenant,     _qteParGros,
        _barcode, _stocRisque,  _categorie, _emplacement, _pointAcheteur, _pointParrain1, _pointParrain2,
        _point,   _fournisseur, _nature,    _devise,      _remise,        _tva,           _dateExp})
    t << c->text();
  return t;
}

// Compares texts with the snapshot, so a value changed and then put back counts as unchanged: "12"
// to "13" to "12" asks nothing. While the form loads there is nothing typed to lose.
bool ModifierProduitScreen::saisieModifiee() const { return !_loading && saisies() != _saisiesInitiales; }

QCoro::Task<> ModifierProduitScreen::_quitter() {
  QPointer<ModifierProduitScreen> self(this);
  if (saisieModifiee()) {
    const bool quitter = co_await questionConfirmation::demander(
        this, QStringLiteral("questionQuitterModification"), QStringLiteral("Quitter sans enregistrer ?"),
        QStringLiteral("Ce que vous avez changé sur ce produit sera perdu."), QStringLiteral("Rester"),
        QStringLiteral("Quitter"));
    // Either the screen went away during the question, or the user chose to stay.
    if (!self || !quitter) co_return;
  }
  // A fresh catalogue: it reads the products again.
  Navigateur::de(this)->replace(QStringLiteral("ProduitsScreen"));
}

void ModifierProduitScreen::chargerPreferences() {
  auto& p = PreferencesStore::instance();
  // Only the exact text "oui" turns an option on; a preference that was never set leaves it off.
  const auto oui = [&](const char* cle) { return p.texte(QString::fromLatin1(cle)) == QLatin1String("oui"); };
  _idm = p.texte(QStringLiteral("idm"));
  _idsuc = p.texte(QStringLiteral("idsuc"));
  const QString internet = p.texte(QStringLiteral("internet_only"), QStringLiteral("non"));
  _online = internet == QLatin1String("oui");
  modifierProduitScreen::journal(QStringLiteral("🌐 ModifierProduitScreen - internet_only = ") + internet);
  _emplacements = oui("colonne_emplacement_produit");
  _fournisseurs = oui("gerer_fournisseur");
  _gros = oui("vente_gros_detail");
  _fidelite = oui("fidelite_client");
  _parrainage = oui("fidelite_reseau_active");
  // An unreadable, zero or negative value of the point becomes 1: "50" gives 50, an empty text
  // gives 1.
  const double v = lecteurNombre::valeur(p.texte(QStringLiteral("fid_valeur_point"))).value_or(0);
  _valeurPoint = v > 0 ? v : 1;
  // The points' own currency comes first, then the general one, then FC when neither preference is
  // set.
  _devisePoint = p.texte(QStringLiteral("fid_devise_point")).trimmed();
  if (_devisePoint.isEmpty()) _devisePoint = p.texte(QStringLiteral("devise"), QStringLiteral("FC"));
  _blocGros->setVisible(_gros);
  _blocEmplacement->setVisible(_emplacements);
  _blocFournisseur->setVisible(_fournisseurs);
  // With loyalty and referral on, the three referral fields show; with loyalty alone, the single
  // field shows; without loyalty, neither does, whatever the referral preference says.
  _blocParrainage->setVisible(_fidelite && _parrainage);
  _blocPoint->setVisible(_fidelite && !_parrainage);
  _notePoints->setText(QStringLiteral("Pour une quantité vendue. 1 point = ") +
                       modifierProduitScreen::court(_valeurPoint) + QLatin1Char(' ') + _devisePoint +
                       QLatin1Char('.'));
}

QCoro::Task<> ModifierProduitScreen::chargerReglagesEtDonnees() {
  QPointer<ModifierProduitScreen> self(this);
  // Filling and preferences come before the first wait. The steps that follow depend on the mode,
  // the firm and the branch read here.
  _initControllers();
  chargerPreferences();
  if (!_online) {
    // The database is opened and awaited first, because the list and count queries that follow go
    // straight to it without waiting.
    co_await DatabaseService::instance().database();
    if (!self) co_return;
  }
  const ListesModification listes = co_await ModificationProduit::chargerListes(_online, _idm, _idsuc);
  if (!self) co_return;
  _categories = listes.categories;
  _listeFournisseurs = listes.fournisseurs;
  _listeEmplacements = listes.emplacements;
  // Needed before the form can be used: the save relies on this count to decide whether to ask
  // where a price applies.
  const int n = co_await ModificationProduit::nombreSuccursales(_online, _idm);
  if (!self) co_return;
  _nbSuccursales = n;
  // From here on saving is allowed and edits are noticed. The signal comes after the page has
  // switched, so a listener finds the form ready.
  _loading = false;
  _pile->setCurrentIndex(1);
  _nom->setFocus();
  Q_EMIT chargementTermine();
  // Left for the end, since a slow server would otherwise hold back the whole form. Until it
  // answers, the field shows the quantity that came with the product.
  co_await _rafraichirStockReel();
}

QCoro::Task<> ModifierProduitScreen::_rafraichirStockReel() {
  QPointer<ModifierProduitScreen> self(this);
  const std::optional<double> q = co_await ModificationProduit::stockReel(
      _online, _idm, _idsuc, _produit.value(QStringLiteral("barcode")));
  // An unknown figure leaves the displayed one in place rather than showing 0. The answer is also
  // dropped when the screen is no longer visible, for instance under another page.
  if (!self || !isVisible() || !q) co_return;
  const QString texte = modifierProduitScreen::court(*q);
  if (_qte->text() != texte) _qte->setText(texte);
  _stockAffiche = true;
  Q_EMIT stockReelAffiche();
}

// Runs on each change of the sale price once the form is filled. The wholesale price follows it
// and loses what was typed there before, so a different wholesale price has to be entered after
// the sale price.
void ModifierProduitScreen::_updatePrixGros() {
  if (_pv->text().isEmpty()) {
    _prixGros->clear();
    return;
  }
  // Text that is no price is refused on saving; it must not become a wholesale price of 0.
  if (const std::optional<double> pv = lecteurNombre::lire(_pv->text()))
    _prixGros->setText(montants::formatFr(*pv));
}

void ModifierProduitScreen::choisirDate() {
  vueProduits::choisirDateExpiration(this, _dateExp, QStringLiteral("validerDate"));
}

QDialog* ModifierProduitScreen::_showInfoQuantite() {
  auto* d = new QDialog(this);
  d->setObjectName(QStringLiteral("dialogueInformation"));
  // Closing frees the dialog, but hiding it does not. That is what lets it wait under the other
  // page below, and why the handlers hold a guarded pointer.
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setWindowTitle(QStringLiteral("Information"));
  auto* l = disposition::colonne(d, {24, 20, 24, 16}, 12);
  l->addWidget(libelle::enveloppe(QStringLiteral("Information"), d, "titre"));
  l->addWidget(libelle::enveloppe(
      QStringLiteral("Ce champ affiche uniquement la quantité actuelle.\nPour la modifier, allez dans "
                     "\"Opérations Stock\"."),
      d));
  const vueProduits::Boutons boutons = vueProduits::boutonsDialogue(
      d, l, QStringLiteral("annulerInformation"), QStringLiteral("Aller dans Opérations Stock"),
      QStringLiteral("allerOperationsStock"), "primaire");
  QPointer<QDialog> dialogue(d);
  connect(boutons.action, &QPushButton::clicked, this, [this, dialogue] {
    // The page goes on top; the dialog waits beneath and comes back with this screen.
    if (dialogue) dialogue->hide();
    Navigateur* nav = Navigateur::de(this);
    nav->push(QStringLiteral("EntreesScreen"));
    // The handler has to cut its own connection, but the handle exists only once connect has
    // returned. A shared holder, captured now and filled just after, gives the handler the real
    // handle.
    auto lien = std::make_shared<QMetaObject::Connection>();
    *lien = connect(nav, &Navigateur::pageChangee, this, [this, dialogue, lien](QWidget* page) {
      // Changes to other pages are ignored until this very screen is on top again.
      if (page != this) return;
      // Once only: left connected, the dialog would open again at each later return to this
      // screen.
      disconnect(*lien);
      if (dialogue) dialogue->open();
    });
  });
  clavier::retour(d);
  clavier::premierFocus(d, boutons.annuler);
  d->setMinimumWidth(440);
  poserVoile(d);
  d->open();
  return d;
}

namespace modifierProduitScreen {
namespace {
// Builds the question without showing it. The answer goes into `choix`, which the caller sets
// beforehand to the value that stands if no button is pressed.
QDialog* dialoguePortee(QWidget* parent, std::shared_ptr<ModifierProduitScreen::Portee> choix) {
  using Portee = ModifierProduitScreen::Portee;
  auto* d = new QDialog(parent);
  d->setObjectName(QStringLiteral("dialoguePorteePrix"));
  d->setWindowTitle(QStringLiteral("Modification de prix"));
  auto* l = disposition::colonne(d, {24, 20, 24, 16}, 12);
  l->addWidget(libelle::enveloppe(QStringLiteral("Modification de prix"), d, "titre"));
  auto* texte = libelle::enveloppe(
      QStringLiteral(
          "Vous avez modifié un prix (coût, prix de vente, prix de gros, remise ou TVA).\n\nAppliquer ce "
          "nouveau prix seulement à la succursale en cours, ou à toutes vos succursales ?"),
      d);
  l->addWidget(texte);
  auto* boutons = new QHBoxLayout;
  // Makes one answer button and returns it, so that the caller can give it the focus.
  const auto bouton = [&](const char* nom, const QString& libelle, const char* role, Portee p) {
    auto* b = bouton::simple(libelle, d, role, QString::fromLatin1(nom));
    QObject::connect(b, &QPushButton::clicked, d, [d, choix, p] {
      *choix = p;
      d->accept();
    });
    boutons->addWidget(b);
    return b;
  };
  bouton("annulerPortee", QStringLiteral("Annuler"), "discret", Portee::Annuler);
  boutons->addStretch();
  auto* seule = bouton("porteeSuccursale", QStringLiteral("Cette succursale seulement"), "secondaire",
                       Portee::Succursale);
  bouton("porteeToutes", QStringLiteral("Toutes les succursales"), "primaire", Portee::Toutes);
  l->addLayout(boutons);
  // The focus starts on the narrower choice, the current branch.
  clavier::premierFocus(d, seule);
  d->setFixedWidth(560);
  // Wrapped text needs its height worked out for its real width: 560 less the two side margins of
  // 24 leaves 512. Without it the dialog could be sized too low and cut the message.
  texte->setMinimumHeight(texte->heightForWidth(560 - 48));
  d->adjustSize();
  return d;
}
}  // namespace
}  // namespace modifierProduitScreen

QCoro::Task<ModifierProduitScreen::Portee> ModifierProduitScreen::_demanderPorteePrix() {
  // Starts as a cancel, so closing the dialog with Escape or from its title bar saves nothing. It
  // is shared because both the buttons' handlers and this coroutine use it.
  auto choix = std::make_shared<Portee>(Portee::Annuler);
  QDialog* d = modifierProduitScreen::dialoguePortee(this, choix);
  co_await dialogueDate::attendre(d);
  co_return *choix;
}

void ModifierProduitScreen::_dire(const QString& message, bool erreur) {
  BarreMessage::montrer(this, message, 4000, erreur ? theme::kRougeErreur : theme::couleurs().accent);
}

QCoro::Task<> ModifierProduitScreen::_modifierProduit() {
  // The save can also be started from the keyboard, so the test is made here and not left to the
  // look of the button.
  if (_saving || _loading) co_return;
  // Tested before the prices are read, since lirePrix would turn an empty sale price into an
  // accepted 0.
  if (_pv->text().trimmed().isEmpty()) {
    erreurChamp::montrer(_pv, QStringLiteral("Requis"));
    co_return;
  }
  // All the fields are read before the flag is tested, so every wrong one is marked in a single
  // attempt.
  bool lisible = true;
  const double pa = modifierProduitScreen::lirePrix(_pa, QStringLiteral("Coût de revient"), lisible),
               pv = modifierProduitScreen::lirePrix(_pv, QStringLiteral("Prix de vente"), lisible),
               prixGros = modifierProduitScreen::lirePrix(_prixGros, QStringLiteral("Prix de gros"), lisible),
               remise =
                   modifierProduitScreen::lirePrix(_remise, QStringLiteral("Remise programmée"), lisible),
               tva = modifierProduitScreen::lireChamp(_tva, lisible),
               qteParGros = modifierProduitScreen::lireChamp(_qteParGros, lisible),
               point = modifierProduitScreen::lireChamp(_point, lisible),
               pointAcheteur = modifierProduitScreen::lireChamp(_pointAcheteur, lisible),
               pointParrain1 = modifierProduitScreen::lireChamp(_pointParrain1, lisible),
               pointParrain2 = modifierProduitScreen::lireChamp(_pointParrain2, lisible);
  const std::optional<qint64> risque = modifierProduitScreen::lireStockMinimum(_stocRisque);
  // The minimum stock is dereferenced further down, so an empty optional must stop here.
  if (!lisible || !risque) co_return;

  const QString ancien = StockService::bcStr(_produit.value(QStringLiteral("barcode")));
  // Both codes are put in the same normal form before they are compared. A code that comes out
  // empty is refused, because the request requires one.
  const QString nouveau = StockService::bcStr(_barcode->text().trimmed());
  if (nouveau.isEmpty()) {
    _dire(QStringLiteral("Le code-barres est obligatoire"), true);
    co_return;
  }
  const QString nom = _nom->text();
  // Blanks at either end do not count as a new name, so they alone do not send it to the other
  // branches.
  const bool nomChange = nom.trimmed() != _produit.value(QStringLiteral("produit")).toString().trimmed();
  const QList<QPair<QString, double>> prix{{QStringLiteral("pa"), pa},
                                           {QStringLiteral("pv"), pv},
                                           {QStringLiteral("prix_gros"), prixGros},
                                           {QStringLiteral("remise"), remise},
                                           {QStringLiteral("tva"), tva}};
  bool prixChange = false;
  // Compares numbers and not texts, so "12,50" typed over a stored 12.5 is no change. One
  // differing value out of the five is enough.
  for (const auto& [cle, valeur] : prix)
    prixChange = prixChange || valeur != lecteurNombre::champ(_produit, cle);

  QPointer<ModifierProduitScreen> self(this);
  Portee portee = Portee::Succursale;
  // With one branch, or with no price changed, nothing is asked and the scope stays the current
  // branch. When the count could not be read it was set to 2, so the question does come up.
  if (prixChange && _nbSuccursales > 1) {
    portee = co_await _demanderPorteePrix();
    // Cancelling abandons the whole save, not only the price part. Nothing has been locked or sent
    // yet, so the form stays as it was.
    if (!self || portee == Portee::Annuler) co_return;
  }
  DemandeModification d;
  d.idm = _idm;
  d.idsuc = _idsuc;
  d.id = _produit.value(QStringLiteral("id")).toLongLong();
  d.ancienBarcode = ancien;
  d.nouveauBarcode = nouveau;
  // A new name goes to every branch without a question; the choice of scope concerns prices only.
  if (nomChange) d.champsToutes.append({QStringLiteral("produit"), nom});
  // All five price values are sent, even if just one was changed, so the other branches end up
  // with the full set shown in this form.
  if (prixChange && portee == Portee::Toutes)
    for (const auto& [cle, valeur] : prix) d.champsToutes.append({cle, valeur});

  // Set after the last early return, so none of those has to undo it. From here on both ends of
  // the function must deal with the flag and the progress dialog.
  _saving = true;
  _modifier->setOccupe(true);
  QPointer<QDialog> progression =
      vueProduits::progressionBloquante(this, QStringLiteral("progressionModification"));
  try {
    // Online the category travels by its name; on the device it is turned into the stored
    // reference. The lookup sits inside the try so that a database error is shown like any other.
    const QString categorie =
        _online ? _categorie->text() : ModificationProduit::idCategorie(_categorie->text(), _idm);
    // The order of the pairs is kept up to the JSON sent to the server.
    d.data = {{QStringLiteral("produit"), nom},
              {QStringLiteral("pa"), pa},
              {QStringLiteral("pv"), pv},
              {QStringLiteral("barcode"), nouveau},
              {QStringLiteral("tva"), tva},
              {QStringLiteral("stoc_risque"), *risque},
              {QStringLiteral("dateexp"), _dateExp->text()},
              {QStringLiteral("id_categorie"), categorie},
              {QStringLiteral("prix_gros"), prixGros},
              {QStringLiteral("remise"), remise},
              {QStringLiteral("nature"), _nature->text()},
              {QStringLiteral("devise"), _devise->text()}};
    // Optional fields are added only when their preference is on, so a save made with the option
    // off leaves their stored values alone.
    if (_emplacements) d.data.append({QStringLiteral("emplacement"), _emplacement->text()});
    if (_fidelite) {
      // Sent in referral mode too, although its field is hidden then: it carries the value loaded
      // with the product.
      d.data.append({QStringLiteral("point"), point});
      if (_parrainage)
        d.data << qMakePair(QStringLiteral("point_acheteur"), QVariant(pointAcheteur))
               << qMakePair(QStringLiteral("point_parrain1"), QVariant(pointParrain1))
               << qMakePair(QStringLiteral("point_parrain2"), QVariant(pointParrain2));
    }
    if (_fournisseurs) d.data.append({QStringLiteral("fournisseur"), _fournisseur->text()});
    if (_gros)
      d.data << qMakePair(QStringLiteral("unite_base"), QVariant(_uniteBase->text()))
             << qMakePair(QStringLiteral("unite_gros"), QVariant(_contenant->text()))
             << qMakePair(QStringLiteral("qte_par_gros"), QVariant(qteParGros));
    if (_online)
      co_await ModificationProduit::enregistrerEnLigne(d);
    else
      co_await ModificationProduit::enregistrerLocal(d);
    // The request is finished either way; only the display is skipped when the screen has gone.
    if (!self) co_return;
    if (progression) progression->deleteLater();
    _saving = false;
    Avis::succes(QStringLiteral("✅ Produit modifié avec succès"), 4000, window());
    // Announced while this screen is still the current page, before it is replaced by a new
    // catalogue.
    Q_EMIT enregistrementTermine();
    Navigateur::de(this)->replace(QStringLiteral("ProduitsScreen"));
    // The success path ends here. The lines after the try serve only a failure, and the button
    // stays busy because the page is leaving.
    co_return;
  } catch (const std::exception& e) {
    // A failure may also arrive after the screen was destroyed, and the message would need it.
    if (!self) co_return;
    const QString texte = texteErreur(e);
    modifierProduitScreen::journal(QStringLiteral("❌ Erreur lors de la modification: ") + texte);
    if (progression) progression->deleteLater();
    _dire(QStringLiteral("Erreur: ") + texte, true);
  }
  // After a failure the form keeps what was typed and becomes usable again, so the user can
  // correct it and save once more.
  _saving = false;
  _modifier->setOccupe(false);
  Q_EMIT enregistrementTermine();
}
