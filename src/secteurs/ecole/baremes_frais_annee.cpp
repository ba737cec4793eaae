/*
 * Lets the user rebuild the fee scale of a past year and write it into that year's enrolments.
 * _init reads the years and selects the first; each change of year or class then runs
 * _chargerAnnee, which fills the editable lines from a scale already stored or, failing that, from
 * the fee catalogue. _appliquer checks the lines, collects them through bareme(), asks for
 * confirmation, writes them and reloads. The methods change members and then call afficher, which
 * redraws the widgets from them. Waiting code checks that the screen still exists before touching
 * it, and _generation drops loads that have been overtaken.
 */
#include "secteurs/ecole/baremes_frais_annee.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/lecteur_nombre.h"
#include "core/taches.h"
#include "core/termes_secteur.h"
#include "secteurs/ecole/ecole_data_service.h"
#include "secteurs/ecole/inscription_ecole_service.h"
#include "secteurs/ecole/page_ecole.h"
#include "secteurs/ecole/section_option_classe_selector.h"
#include "ui/barre_attente.h"
#include "ui/barre_message.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/libelle.h"
#include "ui/question_confirmation.h"
#include "ui/theme.h"

namespace baremesFraisAnnee {
namespace {
// Serves both as the placeholder of the amount field and as the field name given to the amount
// readers.
const QString kChampMontant = QStringLiteral("Montant de l'époque");

// An enrolment without a scale holds either an empty text or the word "no". Only the text is
// tested here; premierBareme does the parsing.
bool aUnBareme(const Row& inscription) {
  const QString t = inscription.value(QStringLiteral("frais_detail")).toString();
  return !t.isEmpty() && t != QLatin1String("no");
}

// The first stored scale that holds at least one line, its objects as they are.
Rows premierBareme(const Rows& inscriptions) {
  // The order of the enrolments decides which scale is proposed. With "no", then "[]", then an
  // array holding one object, the third is used. Text that is not valid JSON gives a document that
  // is not an array and is passed over, as is an array without any object.
  for (const Row& i : inscriptions) {
    if (!aUnBareme(i)) continue;
    const QJsonDocument d =
        QJsonDocument::fromJson(i.value(QStringLiteral("frais_detail")).toString().toUtf8());
    if (!d.isArray() || d.array().isEmpty()) continue;
    Rows lignes;
    for (const QJsonValue& v : d.array())
      if (v.isObject()) lignes << v.toObject().toVariantMap();
    if (!lignes.isEmpty()) return lignes;
  }
  return {};
}

// Gives catalogue fees the same keys as stored scale lines, so "nom" becomes "libelle" and
// ajouterLigne can read either source. The school fee is put first with an empty amount; unless
// the user fills it in, bareme() leaves it out.
Rows sourcesCatalogue(const Rows& catalogue) {
  Rows s{{{QStringLiteral("code"), InscriptionEcoleService::kFraisScolaire},
          {QStringLiteral("libelle"), QStringLiteral("Frais scolaire")},
          {QStringLiteral("montant"), QString()},
          {QStringLiteral("devise"), QString()}}};
  for (const Row& f : catalogue)
    s << Row{{QStringLiteral("code"), f.value(QStringLiteral("code"))},
             {QStringLiteral("libelle"), f.value(QStringLiteral("nom"))},
             {QStringLiteral("montant"), f.value(QStringLiteral("montant"))},
             {QStringLiteral("devise"), f.value(QStringLiteral("devise"))}};
  return s;
}

int compterBaremes(const Rows& inscriptions) {
  return int(std::count_if(inscriptions.begin(), inscriptions.end(), aUnBareme));
}

// Out of the coroutine: GCC 12 destroys a conditional's temporaries twice in one.
QString confirmation(int lignes, const QString& annee, const QString& classe, int cibles, int avecBareme,
                     bool ecraser) {
  // Without a class the target is the whole year; with one it reads like "2020-2021 — 3A".
  const QString cible =
      classe.isEmpty()
          ? QStringLiteral("toute l'") + TermesSecteur::anneeScolaire().toLower() + QLatin1Char(' ') + annee
          : annee + QStringLiteral(" — ") + classe;
  return QString::number(lignes) + QStringLiteral(" frais seront enregistrés comme barème de ") + cible +
         QStringLiteral(".\n\n") + QString::number(cibles) +
         QStringLiteral(" inscription(s) concernée(s), dont ") + QString::number(avecBareme) +
         QStringLiteral(" ayant déjà un barème.\n\n") +
         (ecraser ? QStringLiteral("Les barèmes existants seront REMPLACÉS.")
                  : QStringLiteral("Les barèmes existants seront conservés.")) +
         QStringLiteral("\n\nLes montants déjà PAYÉS ne sont jamais modifiés.");
}

QString ouDefaut(const QString& valeur, const QString& defaut) { return valeur.isEmpty() ? defaut : valeur; }
}  // namespace
}  // namespace baremesFraisAnnee

// The widgets are all created before the first afficher, which writes to nearly all of them. _init
// is launched last because it redraws the same widgets once the years arrive.
BaremesFraisAnneeScreen::BaremesFraisAnneeScreen(QWidget* parent)
    : QWidget(parent),
      _inscriptions(std::make_shared<InscriptionEcoleService>()),
      _ecole(std::make_shared<EcoleDataService>()) {
  setObjectName(QStringLiteral("BaremesFraisAnneeScreen"));
  TermesSecteur::ensure();
  QVBoxLayout* lc = pageEcole::defilante(this, barreTitre(this, QStringLiteral("Barème des frais par année")),
                                         QStringLiteral("defilementBaremes"), 12);
  QWidget* corps = lc->parentWidget();

  QVBoxLayout* l1 = pageEcole::carte(lc);
  QWidget* carte1 = l1->parentWidget();
  l1->addWidget(libelle::enveloppe(
      QStringLiteral("Renseignez les montants TELS QU'ILS ÉTAIENT cette année-là. L'") +
          TermesSecteur::anneeScolaire().toLower() +
          QStringLiteral(" en cours enregistre son barème automatiquement : cet écran sert aux "
                         "années passées."),
      carte1, "discret"));
  _listeAnnees = pageEcole::listeAnnees(l1, QStringLiteral("📅  ") + TermesSecteur::anneeScolaire(),
                                        QStringLiteral("anneeBareme"), this,
                                        [this](const QString& annee) { choisirAnnee(annee); });
  auto* limite =
      libelle::enveloppe(QStringLiteral("Limiter à une ") + TermesSecteur::classeMin() +
                             QStringLiteral(" (facultatif — utile si les montants diffèrent selon la ") +
                             TermesSecteur::classeMin() + QLatin1Char(')'),
                         carte1, "petit");
  limite->setStyleSheet(QStringLiteral("font-weight: bold;"));
  l1->addWidget(limite);
  _selecteur = pageEcole::selecteurClasse(l1, QStringLiteral("selecteurBareme"), this,
                                          [this](const QString& classe) { choisirClasse(classe); });
  _comptes = libelle::enveloppe(QString(), carte1, "discret");
  _comptes->setObjectName(QStringLiteral("comptesBareme"));
  l1->addWidget(_comptes);
  // The subtitle label is handed back through the pointer argument. Its text depends on the box,
  // so each toggle runs afficher.
  _ecraser = pageEcole::caseCochee(l1, QStringLiteral("Remplacer les barèmes existants"),
                                   QStringLiteral("ecraserBaremes"), &_sousTitreEcraser, this,
                                   [this] { afficher(); });

  QVBoxLayout* l2 = pageEcole::carte(lc);
  QWidget* carte2 = l2->parentWidget();
  auto* entete = new QHBoxLayout;
  entete->addWidget(libelle::enveloppe(QStringLiteral("Frais de l'année"), carte2, "sous-titre"), 1);
  auto* ajouter =
      bouton::simple(QStringLiteral("＋  Ajouter"), carte2, "secondaire", QStringLiteral("ajouterLigne"));
  connect(ajouter, &QPushButton::clicked, this, [this] { ajouterLigne(); });
  entete->addWidget(ajouter);
  l2->addLayout(entete);
  l2->addWidget(
      libelle::enveloppe(QStringLiteral("Laissez le montant vide pour un frais qui n'existait pas cette "
                                        "année-là : il ne sera pas enregistré."),
                         carte2, "discret"));
  _attente = barreAttente::creer(carte2, QStringLiteral("chargementBareme"), 6);
  l2->addWidget(_attente);
  _colonneLignes = disposition::colonne(6);
  l2->addLayout(_colonneLignes);

  _boutonAppliquer = new QPushButton(corps);
  _boutonAppliquer->setObjectName(QStringLiteral("appliquerBareme"));
  _boutonAppliquer->setProperty("role", "primaire");
  _boutonAppliquer->setMinimumHeight(44);
  connect(_boutonAppliquer, &QPushButton::clicked, this,
          [this] { lancerTache(_appliquer(), QStringLiteral("Barème des frais")); });
  lc->addWidget(_boutonAppliquer);
  lc->addStretch(1);

  // The veil lies over the page outside any layout, so resizeEvent and afficher set its geometry
  // by hand.
  _voile = pageEcole::voile(this, QStringLiteral("voileBareme"), 110);

  clavier::retour(this);
  clavier::actionPrincipale(this, _boutonAppliquer);
  clavier::premierFocus(this, _listeAnnees);
  afficher();
  lancerTache(_init(), QStringLiteral("Barème des frais"));
}

BaremesFraisAnneeScreen::~BaremesFraisAnneeScreen() = default;

void BaremesFraisAnneeScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  _voile->setGeometry(rect());
}

QCoro::Task<> BaremesFraisAnneeScreen::_init() {
  QPointer<BaremesFraisAnneeScreen> self(this);
  _inscriptions->refresh();
  _ecole->refresh();
  // A local share keeps the service alive during the wait even if the screen is destroyed
  // meanwhile.
  std::shared_ptr<EcoleDataService> ecole = _ecole;
  QStringList noms;
  try {
    const Rows annees = co_await ecole->getAnnees();
    for (const Row& a : annees) {
      const QString n = a.value(QStringLiteral("nom")).toString();
      // Years are identified by name on this screen, so blank names and repeats are dropped.
      if (!n.isEmpty() && !noms.contains(n)) noms << n;
    }
  } catch (const std::exception& e) {
    // Shown as an empty list, as when no year is recorded.
    qWarning().noquote() << QStringLiteral("Années scolaires illisibles : ") + texteErreur(e);
    noms.clear();
  }
  if (!self) co_return;
  // Descending text order puts "2023-2024" before "2022-2023", so the latest year is selected
  // first.
  std::sort(noms.begin(), noms.end(), std::greater<QString>());
  _annees = noms;
  // value(0) gives an empty string when there is no year. The screen still becomes ready, but no
  // scale is loaded.
  _annee = _annees.value(0);
  // Set once the list of years is settled, before the first scale has been loaded.
  _pret = true;
  afficher();
  if (!_annee.isEmpty()) co_await _chargerAnnee();
}

// A new load may start while another is still waiting; _chargerAnnee sorts out which result
// counts.
void BaremesFraisAnneeScreen::choisirAnnee(const QString& annee) {
  _annee = annee;
  lancerTache(_chargerAnnee(), QStringLiteral("Barème des frais"));
}

void BaremesFraisAnneeScreen::choisirClasse(const QString& classe) {
  _classe = classe;
  lancerTache(_chargerAnnee(), QStringLiteral("Barème des frais"));
}

// Loads the enrolments of the chosen year and class, then replaces the lines and the two counts
// together. Edits not yet applied are lost when the lines are replaced.
QCoro::Task<> BaremesFraisAnneeScreen::_chargerAnnee() {
  if (_annee.isEmpty()) co_return;
  QPointer<BaremesFraisAnneeScreen> self(this);
  // If load 1 is waiting when load 2 starts, _generation becomes 2; load 1 then finds 1 != 2 and
  // returns without a change. It also leaves _chargement set, since load 2 is still running and
  // will clear it.
  const int generation = ++_generation;
  _chargement = true;
  afficher();
  std::shared_ptr<InscriptionEcoleService> ins = _inscriptions;
  std::shared_ptr<EcoleDataService> ecole = _ecole;
  InscriptionEcoleService::Filtre f;
  // The year and class are copied into the filter before the first wait, so a later choice cannot
  // alter this query.
  f.annee = _annee;
  f.classe = _classe;
  Rows inscriptions, sources;
  QString erreur;
  try {
    inscriptions = co_await ins->getInscriptions(f);
    sources = baremesFraisAnnee::premierBareme(inscriptions);
    // The catalogue is read only when no enrolment has a usable scale, since its amounts are not
    // tied to the chosen year.
    if (sources.isEmpty()) sources = baremesFraisAnnee::sourcesCatalogue(co_await ecole->getFrais());
  } catch (const std::exception& e) {
    erreur = texteErreur(e);
  }
  // A class chosen during a load starts another one: only the latest is shown.
  if (!self || generation != _generation) co_return;
  _chargement = false;
  if (!erreur.isNull()) {
    message(QStringLiteral("Erreur : ") + erreur, theme::kRougeErreur);
    afficher();
    co_return;
  }
  // These counts feed the summary and the confirmation text, so they must come from the same load
  // as the lines on screen.
  _cibles = int(inscriptions.size());
  _avecBareme = baremesFraisAnnee::compterBaremes(inscriptions);
  remplacerLignes(sources);
  afficher();
}

// Deleting a block also destroys its fields and takes it out of the layout, so the list of
// pointers is cleared straight after. Sources without a code are skipped, as bareme() would ignore
// them anyway.
void BaremesFraisAnneeScreen::remplacerLignes(const Rows& sources) {
  for (const _LigneBareme& l : std::as_const(_lignes)) delete l.bloc;
  _lignes.clear();
  for (const Row& s : sources)
    if (!enTexte::reel(s.value(QStringLiteral("code"))).isEmpty()) ajouterLigne(s);
}

// Called without a source by the add button, it gives a blank line that is already ticked. The
// block has no parent until addWidget places it in the column, which then owns it.
void BaremesFraisAnneeScreen::ajouterLigne(const Row& s) {
  auto* bloc = new QWidget;
  bloc->setObjectName(QStringLiteral("ligneBareme"));
  auto* lb = disposition::colonne(bloc, {}, 4);
  _LigneBareme l{};
  l.bloc = bloc;
  auto* r1 = new QHBoxLayout;
  l.inclus = new QCheckBox(bloc);
  l.inclus->setObjectName(QStringLiteral("inclusLigne"));
  l.inclus->setChecked(true);
  l.inclus->setToolTip(QStringLiteral("Inclure ce frais"));
  const auto champ = [bloc](const char* nom, const QString& indication, const QVariant& valeur) {
    auto* c = new QLineEdit(enTexte::reel(valeur), bloc);
    c->setObjectName(QString::fromLatin1(nom));
    c->setPlaceholderText(indication);
    return c;
  };
  l.code = champ("codeLigne", QStringLiteral("Code"), s.value(QStringLiteral("code")));
  l.libelle = champ("libelleLigne", QStringLiteral("Libellé"), s.value(QStringLiteral("libelle")));
  l.montant = champ("montantLigne", baremesFraisAnnee::kChampMontant, s.value(QStringLiteral("montant")));
  l.devise = champ("deviseLigne", QStringLiteral("Devise"), s.value(QStringLiteral("devise")));
  // Only a hint for on-screen keyboards: other text can still be typed, so the amounts are checked
  // in _appliquer.
  l.montant->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  r1->addWidget(l.inclus);
  r1->addWidget(l.code, 2);
  r1->addWidget(l.libelle, 3);
  lb->addLayout(r1);
  auto* r2 = new QHBoxLayout;
  r2->addSpacing(30);
  r2->addWidget(l.montant, 3);
  r2->addWidget(l.devise, 2);
  auto* retirer = bouton::outil(QStringLiteral("🗑"), QStringLiteral("Retirer la ligne"), bloc,
                                QStringLiteral("retirerLigne"));
  retirer->setAccessibleName(QStringLiteral("Retirer la ligne"));
  retirer->setStyleSheet(QStringLiteral("color: %1;").arg(theme::kRougeErreur.name()));
  connect(retirer, &QToolButton::clicked, this, [this, bloc] {
    for (int i = 0; i < _lignes.size(); ++i)
      if (_lignes.at(i).bloc == bloc) retirerLigne(i);
  });
  r2->addWidget(retirer);
  lb->addLayout(r2);
  auto* trait = new QFrame(bloc);
  trait->setFrameShape(QFrame::HLine);
  trait->setProperty("role", "separateur");
  lb->addWidget(trait);
  _colonneLignes->addWidget(bloc);
  _lignes << l;
}

// The request usually comes from the button inside this very block, so the block is deleted later,
// once its click has been handled. Ranks out of range are ignored.
void BaremesFraisAnneeScreen::retirerLigne(int rang) {
  if (rang < 0 || rang >= _lignes.size()) return;
  _lignes.takeAt(rang).bloc->deleteLater();
  afficher();
}

// Reads the fields as they stand now. A ticked line with code "A", no label and amount "50" gives
// label "A" and amount 50; a line without a code or an amount is left out.
Rows BaremesFraisAnneeScreen::bareme() const {
  Rows b;
  for (const _LigneBareme& l : _lignes) {
    if (!l.inclus->isChecked()) continue;
    const QString code = l.code->text().trimmed();
    if (code.isEmpty()) continue;
    // Empty: a fee that did not exist that year.
    if (l.montant->text().trimmed().isEmpty()) continue;
    const lecteurNombre::MontantSaisi montant =
        lecteurNombre::montant(l.montant->text(), baremesFraisAnnee::kChampMontant);
    // An unreadable amount is dropped without a word here. _appliquer reports it beforehand, so it
    // must run its own check before relying on this result.
    if (!montant) continue;
    Row r;
    r.insert(QStringLiteral("code"), code);
    r.insert(QStringLiteral("libelle"), baremesFraisAnnee::ouDefaut(l.libelle->text().trimmed(), code));
    r.insert(QStringLiteral("montant"), *montant);
    r.insert(QStringLiteral("devise"), l.devise->text().trimmed());
    b << r;
  }
  return b;
}

// Steps go from cheap refusals to the write: year, amounts, at least one line, confirmation, then
// the service call. Nothing is written before the user has agreed.
QCoro::Task<> BaremesFraisAnneeScreen::_appliquer() {
  if (_application) co_return;
  QPointer<BaremesFraisAnneeScreen> self(this);
  if (_annee.isEmpty()) {
    message(QStringLiteral("Choisissez une ") + TermesSecteur::anneeScolaire().toLower() + QLatin1Char('.'),
            theme::kOrangeAvertissement);
    co_return;
  }
  QString refus;
  // Tests the same conditions as bareme(), so an unticked line or one without an amount cannot
  // block the others. Without this pass, a mistyped amount would vanish from the scale unnoticed.
  for (const _LigneBareme& l : _lignes)
    if (l.inclus->isChecked() && !l.code->text().trimmed().isEmpty() &&
        !l.montant->text().trimmed().isEmpty())
      erreurChamp::lireMontant(l.montant, baremesFraisAnnee::kChampMontant, lecteurNombre::ReglesMontant{},
                               &refus);
  if (!refus.isEmpty()) {
    message(refus, theme::kOrangeAvertissement);
    co_return;
  }
  const Rows lignes = bareme();
  if (lignes.isEmpty()) {
    message(QStringLiteral("Aucune ligne valide : renseignez au moins un montant."),
            theme::kOrangeAvertissement);
    co_return;
  }
  const bool ecraser = _ecraser->isChecked();
  const QString texte =
      baremesFraisAnnee::confirmation(int(lignes.size()), _annee, _classe, _cibles, _avecBareme, ecraser);
  // Year, class, lines and the overwrite choice are all fixed before the question, so what is
  // written is what the user was shown, even if the screen changes meanwhile.
  const QString annee = _annee, classe = _classe;
  const bool oui = co_await questionConfirmation::demander(
      this, QStringLiteral("confirmerBareme"), QStringLiteral("Confirmer"), texte, QStringLiteral("Annuler"),
      QStringLiteral("Appliquer"));
  // _application is tested again because it is set only after the answer, so another run could
  // have begun during the wait.
  if (!self || !oui || _application) co_return;
  _application = true;
  afficher();
  std::shared_ptr<InscriptionEcoleService> ins = _inscriptions;
  QString erreur;
  int n = 0;
  try {
    n = co_await ins->appliquerBareme(annee, classe, ecraser, lignes);
  } catch (const std::exception& e) {
    erreur = texteErreur(e);
  }
  if (!self) co_return;
  if (erreur.isNull()) {
    message(QStringLiteral("Barème appliqué à ") + QString::number(n) + QStringLiteral(" inscription(s)."),
            theme::kVertSucces);
    // Reloads so that the counts and lines reflect what was just written. _application stays set
    // until this ends, which keeps the button disabled and the veil up.
    co_await _chargerAnnee();
    if (!self) co_return;
  } else {
    message(QStringLiteral("Erreur : ") + erreur, theme::kRougeErreur);
  }
  _application = false;
  afficher();
}

// Brings every widget in line with the members and can be called at any time after construction.
// It emits etatChange on each call, whether or not something changed.
void BaremesFraisAnneeScreen::afficher() {
  {
    // Refilling the list would otherwise signal a new choice, and choisirAnnee would start another
    // load from inside a redraw. The inner block ends the silence as soon as the list is set.
    const QSignalBlocker b(_listeAnnees);
    // Comparing sizes is enough because the years are set only once, in _init. A year not found
    // gives index -1, which leaves nothing selected.
    if (_listeAnnees->count() != _annees.size()) {
      _listeAnnees->clear();
      _listeAnnees->addItems(_annees);
    }
    _listeAnnees->setCurrentIndex(int(_annees.indexOf(_annee)));
  }
  _listeAnnees->setEnabled(!_chargement);
  _comptes->setText(QString::number(_cibles) + QStringLiteral(" inscription(s) concernée(s) — ") +
                    QString::number(_avecBareme) + QStringLiteral(" avec un barème déjà enregistré."));
  _sousTitreEcraser->setText(_ecraser->isChecked()
                                 ? QStringLiteral("Toutes les inscriptions ciblées seront mises à jour.")
                                 : QStringLiteral("Seules les inscriptions sans barème seront complétées."));
  _attente->setVisible(_chargement);
  // The old lines stay in memory during a load but are hidden, so they cannot be edited just
  // before being replaced.
  for (const _LigneBareme& l : std::as_const(_lignes)) l.bloc->setVisible(!_chargement);
  _boutonAppliquer->setText(_application ? QStringLiteral("Veuillez patienter...")
                                         : QStringLiteral("💾  Appliquer le barème"));
  _boutonAppliquer->setEnabled(!_chargement && !_application);
  _voile->setVisible(_application);
  if (_application) {
    _voile->setGeometry(rect());
    // Raised each time so that it covers the widgets beneath it while a scale is being written.
    _voile->raise();
  }
  Q_EMIT etatChange();
}

void BaremesFraisAnneeScreen::message(const QString& texte, const QColor& couleur) {
  BarreMessage::montrer(this, texte, 4000, couleur);
}
