/*
 * Moves a group of pupils from one school year to the next through a three-step wizard, and can
 * undo such a move. The first step loads pupils and ticks them all, the second sets the decision
 * with its arrival year and class, and the last confirms and writes. Handlers change the fields
 * and then call afficher(), which redraws the page from that state. A write copies its input into
 * a PassageEcrit and goes through ecrire(), which raises the veil and runs a free coroutine: one
 * local transaction when offline, one service call when online. Those coroutines hold shared
 * services, so code after an await must check that the screen still exists.
 */
#include "secteurs/ecole/passage_classe_ecole.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "core/annee_scolaire.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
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

// The order counts: construireDecision() creates one chip per entry, and afficher() pairs chip i
// with entry i. The texts themselves are compared throughout and handed to the enrolment service
// as the decision.
const QStringList PassageClasseScreen::kDecisions{QStringLiteral("promu"), QStringLiteral("redoublant"),
                                                  QStringLiteral("parti"), QStringLiteral("diplome")};

namespace {
// Indexed by step number, 0 to 2. The texts hold accents, so afficher() reads them with fromUtf8.
const char* const kTitresEtapesPass[] = {"Départ", "Décision", "Validation"};
// Serves both as the placeholder of the amount box and as the field name given to the amount
// readers.
const QString kChampMontantPass = QStringLiteral("Montant");

// An empty or zero amount bills nothing: the box alone does not make a fee.
lecteurNombre::ReglesMontant reglesReinscriptionPass() {
  lecteurNombre::ReglesMontant r;
  // An empty box reads as zero instead of being refused, so _appliquer() goes on and
  // _lignesReinscription() then drops the fee.
  r.videVautZero = true;
  return r;
}

// The help box of a step: an info sign beside its text.
QLabel* aidePass(const QString& texte, QWidget* parent) {
  auto* l = libelle::enveloppe(QStringLiteral("ℹ  ") + texte, parent, "encadre");
  return l;
}

// A step's content, placed under its title by the constructor.
QVBoxLayout* contenuEtapePass(const char* nom, int espacement) {
  // The widget has no parent yet: the constructor gives it one. Builders receive only the layout
  // and reach the widget through l->parentWidget().
  auto* w = new QWidget;
  w->setObjectName(QString::fromLatin1(nom));
  auto* l = disposition::colonne(w, {8, 4, 8, 4}, espacement);
  return l;
}

// The label of one chip, in the singular. The last return takes whatever is not one of the three
// tests, which is "diplome" for the entries of kDecisions.
QString puceDecisionPass(const QString& d) {
  if (d == QLatin1String("promu")) return QStringLiteral("Promu(e)");
  if (d == QLatin1String("redoublant")) return QStringLiteral("Redoublant(e)");
  if (d == QLatin1String("parti")) return QStringLiteral("Parti(e)");
  return QStringLiteral("Diplômé(e)");
}

// The plural wording for the confirmation text. A value that is not known comes back unchanged
// rather than empty.
QString libelleDecisionPass(const QString& d) {
  if (d == QLatin1String("promu")) return QStringLiteral("promu(e)s");
  if (d == QLatin1String("redoublant")) return QStringLiteral("redoublant(e)s");
  if (d == QLatin1String("parti")) return QStringLiteral("sorti(e)s de l'établissement");
  if (d == QLatin1String("diplome")) return QStringLiteral("diplômé(e)s");
  return d;
}

// True for the decisions that open an enrolment in the arrival year. It therefore governs three
// things together: whether an arrival year is required, whether the fee block shows, and whether a
// fee is billed.
bool resteDansLEcolePass(const QString& d) {
  return d == QLatin1String("promu") || d == QLatin1String("redoublant");
}

// Only an empty value gives way to the default; one made of spaces is kept.
QString ouPass(const QString& valeur, const QString& defaut) { return valeur.isEmpty() ? defaut : valeur; }

// A loaded pupil from an enrolment (its stored status) or from a pupil file ("inscrit").
Row depuisInscriptionPass(const Row& i) {
  Row r;
  // Class, section and option are more than display data: a cancellation writes these loaded
  // values back into the pupil's file.
  for (const char* c : {"matricule", "nom_complet", "sexe", "classe", "section", "optiona", "statut"})
    r.insert(QString::fromLatin1(c), enTexte::champ(i, c));
  return r;
}

// Gives a pupil file the same keys as depuisInscriptionPass(), so the rest of the screen need not
// know where a row came from. The number is stored under "code" here and under "matricule" in an
// enrolment.
Row depuisFichePass(const Row& a) {
  QStringList noms{enTexte::champ(a, "nom"), enTexte::champ(a, "postnom"), enTexte::champ(a, "prenom")};
  // Drops empty parts before joining, so a pupil with no "postnom" gets one space between the two
  // other names and not two.
  noms.removeAll(QString());
  Row r;
  r.insert(QStringLiteral("matricule"), enTexte::champ(a, "code"));
  r.insert(QStringLiteral("nom_complet"), noms.join(QLatin1Char(' ')));
  for (const char* c : {"sexe", "classe", "section", "optiona"})
    r.insert(QString::fromLatin1(c), enTexte::champ(a, c));
  r.insert(QStringLiteral("statut"), QStringLiteral("inscrit"));
  return r;
}

// The fields to write in a pupil's file, shared by the local and server paths so that both move a
// pupil alike. The class goes in unconditionally, while an empty section or option is left out:
// class "2A" with neither gives a single field.
Row champsFichePass(const QString& classe, const QString& section, const QString& option) {
  Row champs;
  champs.insert(QStringLiteral("classe"), classe);
  if (!section.isEmpty()) champs.insert(QStringLiteral("section"), section);
  if (!option.isEmpty()) champs.insert(QStringLiteral("optiona"), option);
  return champs;
}

// The local pupil file, inside the promotion's transaction.
void ficheLocalePass(Executor& tx, EcoleDataService& ecole, const QString& matricule, const QString& classe,
                     const QString& section, const QString& option) {
  // Without a number no file can be designated, so the pupil is skipped and the transaction goes
  // on.
  if (matricule.isEmpty()) return;
  Row champs = champsFichePass(classe, section, option);
  // Added for the local row only; the fields built for the server do not carry it.
  champs.insert(QStringLiteral("etat"), QStringLiteral("no"));
  // The number alone is not enough to pick the row: the update is also bound to the idm and id_suc
  // of the service.
  tx.update(QStringLiteral("apprenants"), champs, QStringLiteral("idm=? AND id_suc=? AND code=?"),
            {ecole.idm(), ecole.idSuc(), matricule});
}

// The pupil file's move as a step of the promotion's one call; an empty section or option stays as
// stored.
void ajouterFichePass(QList<ChampsFormulaire>& etapes, const QString& matricule, const QString& classe,
                      const QString& section, const QString& option) {
  // A pupil without a number adds no step, so the list can be shorter than the selection.
  if (matricule.isEmpty()) return;
  ChampsFormulaire f{{QStringLiteral("action"), QStringLiteral("update_apprenant")},
                     {QStringLiteral("code"), matricule}};
  const Row champs = champsFichePass(classe, section, option);
  // Form fields are text, hence the conversion of each value.
  for (auto it = champs.cbegin(); it != champs.cend(); ++it) f.append({it.key(), it.value().toString()});
  etapes << f;
}

// The pupil file's class, section and option on the server; an empty section or option stays as
// stored.
QCoro::Task<> ecrireFichePass(std::shared_ptr<EcoleDataService> ecole, QString matricule, QString classe,
                              QString section, QString option) {
  // The parameters are taken by value because the coroutine can outlive the caller's variables
  // once it is suspended.
  if (matricule.isEmpty()) co_return;
  try {
    co_await ecole->updateApprenantOnline(matricule, champsFichePass(classe, section, option));
  } catch (const std::exception& e) {
    // One file left behind must not stop the others; the enrolments already hold the decision.
    qWarning().noquote() << QStringLiteral("Fiche non déplacée (") + matricule + QStringLiteral(") : ") +
                                texteErreur(e);
  }
}
}  // namespace

// What one application or cancellation writes (named: it lives in the screen's coroutine frames).
namespace passageClasseEcole {
// A snapshot handed over by value, so that nothing done on the screen during the write can change
// what is written. A cancellation fills only the two years and the pupils; the other members stay
// empty because ecrireAnnulationPass() does not read them.
struct PassageEcrit {
  QString anneeArrivee, anneeDepart, classeArrivee, optionArrivee, sectionArrivee, decision;
  Rows eleves, lignes;
  Row reglages;  // the re-enrolment settings to save after a promotion
};
}  // namespace passageClasseEcole
using passageClasseEcole::PassageEcrit;

namespace {
// Saved after every application, whatever the decision; a cancellation never writes them.
void memoriserReinscriptionPass(const Row& reglages) {
  PreferencesStore& prefs = PreferencesStore::instance();
  // The keys are those _init() reads back to prefill the fee fields: "montant", for instance, is
  // kept under "ecole_reins_montant". The tick is stored as a boolean, the four others as text.
  prefs.setBool(QStringLiteral("ecole_reins_actif"), reglages.value(QStringLiteral("actif")).toBool());
  for (const char* c : {"code", "libelle", "montant", "devise"})
    prefs.setString(QStringLiteral("ecole_reins_") + QLatin1String(c), enTexte::champ(reglages, c));
}

// Sorts by name without regard to case. The sort is stable, so pupils with the same name keep the
// order in which they were loaded.
void trierPass(Rows& lignes) {
  std::stable_sort(lignes.begin(), lignes.end(), [](const Row& a, const Row& b) {
    return enTexte::champ(a, "nom_complet").toLower() < enTexte::champ(b, "nom_complet").toLower();
  });
}

// They own their services, so that the work ends even when the wizard is closed meanwhile.
QCoro::Task<int> ecrirePassagePass(std::shared_ptr<InscriptionEcoleService> ins,
                                   std::shared_ptr<EcoleDataService> ecole, PassageEcrit p,
                                   InscriptionEcoleService::Progression prog) {
  if (!ecole->online()) {
    // The enrolments and the pupils' files together: a promotion cut halfway moves nobody.
    co_await DatabaseService::instance().database();
    // The wait for the database comes before the transaction, whose body does not suspend; that is
    // why the lambda can capture the frame by reference. Its return value, the count from
    // passageClasseLocal(), becomes the result of the whole write.
    const int n = DatabaseService::instance().transaction([&](Executor& tx) {
      const int k = ins->passageClasseLocal(tx, p.anneeArrivee, p.anneeDepart, p.classeArrivee, p.eleves,
                                            p.lignes, p.optionArrivee, p.sectionArrivee, p.decision, prog);
      // Only a promotion changes the class in the pupil's file. A repeating pupil keeps the same
      // class, and the two other decisions open no new enrolment.
      if (p.decision == QLatin1String("promu"))
        for (const Row& e : p.eleves)
          ficheLocalePass(tx, *ecole, enTexte::champ(e, "matricule"), p.classeArrivee, p.sectionArrivee,
                          p.optionArrivee);
      return k;
    });
    // Reached only when the transaction has not thrown, so a failed application leaves the earlier
    // settings in place.
    memoriserReinscriptionPass(p.reglages);
    co_return n;
  }
  // Online, the file moves are gathered first and travel with the enrolments instead of being sent
  // one by one. The list stays empty for a decision other than "promu".
  QList<ChampsFormulaire> fiches;
  if (p.decision == QLatin1String("promu"))
    for (const Row& e : p.eleves)
      ajouterFichePass(fiches, enTexte::champ(e, "matricule"), p.classeArrivee, p.sectionArrivee,
                       p.optionArrivee);
  // The arguments come from p, which lives in this coroutine's frame, so they remain valid during
  // the wait even if the wizard has been destroyed.
  const int n =
      co_await ins->passageClasse(p.anneeArrivee, p.anneeDepart, p.classeArrivee, p.eleves, p.lignes,
                                  p.optionArrivee, p.sectionArrivee, p.decision, prog, std::move(fiches));
  memoriserReinscriptionPass(p.reglages);
  co_return n;
}

// The reverse of ecrirePassagePass(), with the same split between a local transaction and a single
// service call. It takes no account of the decision and leaves the saved settings alone.
QCoro::Task<int> ecrireAnnulationPass(std::shared_ptr<InscriptionEcoleService> ins,
                                      std::shared_ptr<EcoleDataService> ecole, PassageEcrit p,
                                      InscriptionEcoleService::Progression prog) {
  if (!ecole->online()) {
    co_await DatabaseService::instance().database();
    co_return DatabaseService::instance().transaction([&](Executor& tx) {
      const int k = ins->annulerPassageLocal(tx, p.anneeArrivee, p.anneeDepart, p.eleves, prog);
      // Each pupil goes back to the class, section and option of their own loaded row, not to a
      // common value as in a promotion. Being in the same transaction, the files and the
      // enrolments are undone together or not at all.
      for (const Row& e : p.eleves)
        ficheLocalePass(tx, *ecole, enTexte::champ(e, "matricule"), enTexte::champ(e, "classe"),
                        enTexte::champ(e, "section"), enTexte::champ(e, "optiona"));
      return k;
    });
  }
  QList<ChampsFormulaire> fiches;
  // The same loaded values as on the local path, turned into steps of the one call.
  for (const Row& e : p.eleves)
    ajouterFichePass(fiches, enTexte::champ(e, "matricule"), enTexte::champ(e, "classe"),
                     enTexte::champ(e, "section"), enTexte::champ(e, "optiona"));
  co_return co_await ins->annulerPassage(p.anneeArrivee, p.anneeDepart, p.eleves, prog, std::move(fiches));
}
}  // namespace

// Builds the three steps, the navigation row and the veil, draws them once with empty data, then
// starts _init(). The services are shared pointers because running coroutines keep their own
// copies.
PassageClasseScreen::PassageClasseScreen(QWidget* parent)
    : QWidget(parent),
      _inscriptions(std::make_shared<InscriptionEcoleService>()),
      _ecole(std::make_shared<EcoleDataService>()) {
  setObjectName(QStringLiteral("PassageClasseScreen"));
  // Must come before the page is built: titles, help texts and buttons take their words from
  // TermesSecteur as they are created.
  TermesSecteur::setSecteur(PreferencesStore::instance().texte(QStringLiteral("secteur")));
  QVBoxLayout* lc =
      pageEcole::defilante(this, barreTitre(this, QStringLiteral("Passage de ") + TermesSecteur::classeMin()),
                           QStringLiteral("defilementPassage"), 8);
  QWidget* corps = lc->parentWidget();
  // Titles and contents alternate in one column, and afficher() leaves only the current step's
  // content visible. The index i is also the position in _titres and _contenus, so both lists must
  // be filled in step order.
  for (int i = 0; i < 3; ++i) {
    auto* titre = new QPushButton(corps);
    titre->setObjectName(QStringLiteral("etape%1").arg(i));
    titre->setProperty("role", "puce");
    titre->setCheckable(true);
    titre->setMinimumHeight(38);
    titre->setStyleSheet(QStringLiteral("text-align: left; padding-left: 12px;"));
    connect(titre, &QPushButton::clicked, this, [this, i] { ouvrirEtape(i); });
    lc->addWidget(titre);
    _titres << titre;
    QWidget* contenu = i == 0 ? construireDepart() : i == 1 ? construireDecision() : construireEleves();
    // The builders return a widget without a parent; this attaches it to the scrolled body.
    contenu->setParent(corps);
    lc->addWidget(contenu);
    _contenus << contenu;
    // The row is created once, in the first pass, and left out of the layout for the moment.
    if (i == 0) {
      // The navigation row follows the current step's content; it moves with it.
      auto* nav = new QWidget(corps);
      nav->setObjectName(QStringLiteral("navigationEtapes"));
      auto* ln = disposition::ligne(nav, {0, 4, 0, 8});
      _precedent =
          bouton::simple(QStringLiteral("Précédent"), nav, "secondaire", QStringLiteral("precedent"));
      _suivant = bouton::simple(QStringLiteral("Suivant"), nav, "primaire", QStringLiteral("suivant"));
      ln->addWidget(_precedent);
      ln->addStretch(1);
      ln->addWidget(_suivant);
      connect(_precedent, &QPushButton::clicked, this, &PassageClasseScreen::precedent);
      connect(_suivant, &QPushButton::clicked, this, &PassageClasseScreen::suivant);
      _navigation = nav;  // placed by afficher()
    }
  }
  lc->addStretch(1);

  // A child of the screen itself and not of the scrolled body, so that it can cover the title bar
  // too. No layout places it: resizeEvent() and afficher() set its size.
  _voile = new QWidget(this);
  _voile->setObjectName(QStringLiteral("voilePassage"));
  _voile->setAttribute(Qt::WA_StyledBackground);
  _voile->setStyleSheet(QStringLiteral("#voilePassage { background: rgba(0, 0, 0, 110); }"));
  auto* lv = new QVBoxLayout(_voile);
  lv->addStretch(1);
  auto* barre = barreAttente::creer(_voile);
  barre->setFixedSize(220, 6);
  lv->addWidget(barre, 0, Qt::AlignCenter);
  _texteVoile = new QLabel(_voile);
  _texteVoile->setObjectName(QStringLiteral("texteVoilePassage"));
  _texteVoile->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
  _texteVoile->setAlignment(Qt::AlignCenter);
  lv->addWidget(_texteVoile, 0, Qt::AlignCenter);
  lv->addStretch(1);
  _voile->hide();

  // This and the keyboard set-up below need the buttons and lists made by the builders, so they
  // cannot move above the loop.
  colorerAnnulation();
  clavier::retour(this);
  // The two buttons do not show together: _suivant is hidden on the last step, and
  // _boutonAppliquer belongs to that step's content.
  clavier::actionPrincipale(this, QList<QAbstractButton*>{_suivant, _boutonAppliquer});
  clavier::premierFocus(this, _listeDepart);
  afficher();
  // Kept last because a QCoro task starts at once: the beginning of _init() runs inside this
  // constructor, and ticking _facturer there already calls afficher(), which touches widgets from
  // all the steps.
  lancerTache(_init(), QStringLiteral("Passage de classe"));
}

// Does not wait for a write in progress. The free coroutines own what they use, and the screen's
// coroutines test a QPointer before touching a member again.
PassageClasseScreen::~PassageClasseScreen() = default;

// Builds the first step. Picking a year or a class here only records the choice; pupils are read
// when the load button is pressed.
QWidget* PassageClasseScreen::construireDepart() {
  QVBoxLayout* l = contenuEtapePass("contenuDepart", 10);
  QWidget* w = l->parentWidget();
  l->addWidget(
      aidePass(QStringLiteral("Sélectionnez l'") + TermesSecteur::anneeScolaire().toLower() +
                   QStringLiteral(" écoulée et la ") + TermesSecteur::classeMin() +
                   QStringLiteral(" que les ") + TermesSecteur::etudiantsMin() +
                   QStringLiteral(" avaient, puis « Charger » : la liste s'affiche à l'étape Validation "
                                  "(tous cochés par défaut — décochez les exceptions)."),
               w));
  // The list is created without years; remplirAnnees() fills it at each redraw from _annees.
  _listeDepart = pageEcole::listeAnnees(
      l, QStringLiteral("📅  ") + TermesSecteur::anneeScolaire() + QStringLiteral(" de départ"),
      QStringLiteral("anneeDepart"), this, [this](const QString& annee) { choisirAnneeDepart(annee); });
  auto* sel = new SectionOptionClasseSelector(true, {}, {}, {}, w);
  sel->setObjectName(QStringLiteral("selecteurDepart"));
  connect(sel, &SectionOptionClasseSelector::selectionChangee, this, &PassageClasseScreen::choisirDepart);
  l->addWidget(sel);
  _boutonCharger = new QPushButton(w);
  _boutonCharger->setObjectName(QStringLiteral("chargerEleves"));
  _boutonCharger->setProperty("role", "primaire");
  _boutonCharger->setMinimumHeight(40);
  connect(_boutonCharger, &QPushButton::clicked, this,
          [this] { lancerTache(_charger(), QStringLiteral("Chargement du passage")); });
  l->addWidget(_boutonCharger);
  _charges = libelle::enveloppe(QString(), w, "succes");
  _charges->setObjectName(QStringLiteral("elevesCharges"));
  l->addWidget(_charges);
  return w;
}

// Builds the blocks for all four decisions at once. afficher() then shows those that the current
// decision calls for, so nothing is created or destroyed here on a change except the arrival
// selector.
QWidget* PassageClasseScreen::construireDecision() {
  QVBoxLayout* l = contenuEtapePass("contenuDecision", 10);
  QWidget* w = l->parentWidget();
  _aideDecision = aidePass(QString(), w);
  _aideDecision->setObjectName(QStringLiteral("aideDecision"));
  l->addWidget(_aideDecision);
  auto* puces = disposition::ligne(6);
  for (const QString& d : kDecisions) {
    auto* b = bouton::simple(puceDecisionPass(d), w, "puce", QStringLiteral("decision_") + d);
    b->setCheckable(true);
    // A click on the active chip unchecks it, as with any checkable button, and the redraw checks
    // it again. It also goes through choisirDecision() in full, so the arrival class has to be
    // picked anew.
    connect(b, &QPushButton::clicked, this, [this, d] { choisirDecision(d); });
    puces->addWidget(b);
    _puces << b;
  }
  puces->addStretch(1);
  l->addLayout(puces);

  _blocArrivee = new QWidget(w);
  auto* la = disposition::colonne(_blocArrivee, {});
  _listeArrivee = pageEcole::listeAnnees(
      la, QStringLiteral("📅  ") + TermesSecteur::anneeScolaire() + QStringLiteral(" d'arrivée"),
      QStringLiteral("anneeArrivee"), this, [this](const QString& annee) { choisirAnneeArrivee(annee); });
  l->addWidget(_blocArrivee);

  _blocClasseArrivee = new QWidget(w);
  // Kept as a member because recreerSelecteurArrivee() adds each new selector to it, under the
  // title.
  _placeSelecteur = disposition::colonne(_blocClasseArrivee, {});
  _placeSelecteur->addWidget(libelle::enveloppe(TermesSecteur::classe() + QStringLiteral(" d'arrivée"),
                                                _blocClasseArrivee, "sous-titre"));
  l->addWidget(_blocClasseArrivee);
  recreerSelecteurArrivee();

  _noteRedoublant = libelle::enveloppe(QString(), w, "discret");
  _noteRedoublant->setObjectName(QStringLiteral("noteRedoublant"));
  l->addWidget(_noteRedoublant);

  _blocReinscription = new QWidget(w);
  _blocReinscription->setObjectName(QStringLiteral("blocReinscription"));
  auto* lr = disposition::colonne(_blocReinscription, {});
  auto* trait = new QFrame(_blocReinscription);
  trait->setFrameShape(QFrame::HLine);
  trait->setProperty("role", "separateur");
  lr->addWidget(trait);
  _facturer = new QCheckBox(QStringLiteral("Facturer des frais de réinscription"), _blocReinscription);
  _facturer->setObjectName(QStringLiteral("facturerReinscription"));
  // Redraws so that the fee fields appear or vanish with the tick. It also fires when _init()
  // restores a saved tick.
  connect(_facturer, &QCheckBox::toggled, this, [this] { afficher(); });
  lr->addWidget(_facturer);
  _sousTitreFacturer = libelle::enveloppe(QString(), _blocReinscription, "discret");
  lr->addWidget(_sousTitreFacturer);
  _champsReinscription = new QWidget(_blocReinscription);
  auto* lf = disposition::colonne(_champsReinscription, {});
  // Empty until _init() has read the fee catalogue and called remplirPucesFrais().
  _pucesFrais = new QGridLayout;
  _pucesFrais->setSpacing(6);
  lf->addLayout(_pucesFrais);
  const auto champ = [this](const char* nom, const QString& indication) {
    auto* c = new QLineEdit(_champsReinscription);
    c->setObjectName(QString::fromLatin1(nom));
    c->setPlaceholderText(indication);
    return c;
  };
  _code = champ("codeReinscription", QStringLiteral("Code"));
  _libelle = champ("libelleReinscription", QStringLiteral("Libellé"));
  _montant = champ("montantReinscription", kChampMontantPass);
  _devise = champ("deviseReinscription", QStringLiteral("Devise"));
  // Only a hint for on-screen keyboards. It refuses nothing, so the text still has to go through
  // the amount reader.
  _montant->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  auto* l1 = new QHBoxLayout;
  l1->addWidget(_code, 2);
  l1->addWidget(_libelle, 3);
  lf->addLayout(l1);
  auto* l2 = new QHBoxLayout;
  l2->addWidget(_montant, 3);
  l2->addWidget(_devise, 2);
  lf->addLayout(l2);
  lf->addWidget(
      libelle::enveloppe(QStringLiteral("Le montant devient un solde à payer : il s'encaisse ensuite comme "
                                        "n'importe quel frais, depuis le bouton Payer."),
                         _champsReinscription, "discret"));
  lr->addWidget(_champsReinscription);
  l->addWidget(_blocReinscription);
  return w;
}

// Builds the last step: either the note asking to load pupils or the block with the boxes and the
// two actions, depending on whether _eleves is empty.
QWidget* PassageClasseScreen::construireEleves() {
  QVBoxLayout* l = contenuEtapePass("contenuEleves", 8);
  QWidget* w = l->parentWidget();
  _videEleves = libelle::enveloppe(QStringLiteral("Revenez à l'étape Départ et chargez les ") +
                                       TermesSecteur::etudiantsMin() + QStringLiteral("."),
                                   w, "discret");
  _videEleves->setObjectName(QStringLiteral("elevesVide"));
  l->addWidget(_videEleves);
  _blocEleves = new QWidget(w);
  auto* lb = disposition::colonne(_blocEleves, {});
  auto* entete = new QHBoxLayout;
  _enteteEleves = libelle::enveloppe(QString(), _blocEleves, "sous-titre");
  _enteteEleves->setObjectName(QStringLiteral("enteteEleves"));
  entete->addWidget(_enteteEleves, 1);
  auto* tous =
      bouton::simple(QStringLiteral("Tout cocher"), _blocEleves, "discret", QStringLiteral("toutCocher"));
  auto* aucun =
      bouton::simple(QStringLiteral("Tout décocher"), _blocEleves, "discret", QStringLiteral("toutDecocher"));
  connect(tous, &QPushButton::clicked, this, [this] { toutCocher(true); });
  connect(aucun, &QPushButton::clicked, this, [this] { toutCocher(false); });
  entete->addWidget(tous);
  entete->addWidget(aucun);
  lb->addLayout(entete);
  // Holds nothing but the pupils' boxes, which lets remplirEleves() empty it entirely without
  // touching the buttons around it.
  _listeEleves = disposition::colonne(2);
  lb->addLayout(_listeEleves);
  _boutonAppliquer = bouton::simple(QStringLiteral("Appliquer le passage"), _blocEleves, "primaire",
                                    QStringLiteral("appliquerPassage"), 42);
  connect(_boutonAppliquer, &QPushButton::clicked, this,
          [this] { lancerTache(_appliquer(), QStringLiteral("Passage de classe")); });
  lb->addWidget(_boutonAppliquer);
  _annulerPassage = bouton::simple(QStringLiteral("Annuler le passage (erreur)"), _blocEleves, "secondaire",
                                   QStringLiteral("annulerPassage"), 38);
  connect(_annulerPassage, &QPushButton::clicked, this,
          [this] { lancerTache(_annuler(), QStringLiteral("Annulation du passage")); });
  lb->addWidget(_annulerPassage);
  lb->addWidget(
      libelle::enveloppe(QStringLiteral("Annuler : retire l'inscription de l'année d'arrivée, remet ces ") +
                             TermesSecteur::etudiantsMin() +
                             QStringLiteral(" en « inscrit » sur l'année de départ et restaure leur ") +
                             TermesSecteur::classeMin() + QStringLiteral("."),
                         _blocEleves, "discret"));
  l->addWidget(_blocEleves);
  return w;
}

// Puts a fresh selector in place of the old one, so that it starts with no section, option or
// class. On the first call there is nothing to replace, hence the test. The old widget is deleted
// when control returns to the event loop.
void PassageClasseScreen::recreerSelecteurArrivee() {
  if (_selecteurArrivee) _selecteurArrivee->deleteLater();
  _selecteurArrivee = new SectionOptionClasseSelector(true, {}, {}, {}, _blocClasseArrivee);
  _selecteurArrivee->setObjectName(QStringLiteral("selecteurArrivee"));
  connect(_selecteurArrivee, &SectionOptionClasseSelector::selectionChangee, this,
          &PassageClasseScreen::choisirArrivee);
  _placeSelecteur->addWidget(_selecteurArrivee);
}

void PassageClasseScreen::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // The colours are written into the button's own style sheet, so a change of theme does not reach
  // them unless they are computed again.
  if (e->type() == QEvent::PaletteChange) colorerAnnulation();
}

// Red outlined, in the red of the current theme.
void PassageClasseScreen::colorerAnnulation() {
  const QString rouge = theme::couleurs().erreur.name();
  // %1 and %2 each occur twice; the two-argument form of arg() replaces them all in one pass.
  _annulerPassage->setStyleSheet(
      QStringLiteral("QPushButton { color: %1; border-color: %1; } QPushButton:disabled { color: %2; "
                     "border-color: %2; }")
          .arg(rouge, theme::couleurs().desactive.name()));
}

// Keeps the veil over the whole screen if the window changes size during a write, since no layout
// does it.
void PassageClasseScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  _voile->setGeometry(rect());
}

// Restores the saved fee settings, reads the fee catalogue and the school years, then picks the
// default years. Until it ends the page is already visible, with empty year lists.
QCoro::Task<> PassageClasseScreen::_init() {
  // The wizard may be closed during either wait; this pointer then becomes null.
  QPointer<PassageClasseScreen> self(this);
  const PreferencesStore& p = PreferencesStore::instance();
  _idm = p.texte(QStringLiteral("idm"));
  _idSuc = p.texte(QStringLiteral("idsuc"));
  _online = p.texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui");
  TermesSecteur::setSecteur(p.texte(QStringLiteral("secteur")));
  _inscriptions->refresh();
  _ecole->refresh();
  // When no choice has been saved, the box stays unticked and no fee is billed.
  _facturer->setChecked(p.getBool(QStringLiteral("ecole_reins_actif")).value_or(false));
  _code->setText(p.texte(QStringLiteral("ecole_reins_code")));
  _libelle->setText(p.texte(QStringLiteral("ecole_reins_libelle")));
  _montant->setText(p.texte(QStringLiteral("ecole_reins_montant")));
  // The general "devise" preference is passed as the default for the re-enrolment currency.
  _devise->setText(p.texte(QStringLiteral("ecole_reins_devise"), p.texte(QStringLiteral("devise"))));
  // A local copy, so that the service outlives the screen if it closes between the two reads.
  std::shared_ptr<EcoleDataService> ecole = _ecole;
  Rows catalogue;
  // Each read has its own try block: a catalogue that cannot be read costs only the fee chips, and
  // the years are still loaded.
  try {
    catalogue = co_await ecole->getFrais();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Catalogue des frais illisible : ") + texteErreur(e);
  }
  Rows annees;
  try {
    annees = co_await ecole->getAnnees();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Années scolaires illisibles : ") + texteErreur(e);
  }
  // No member is touched between the first wait and this test; the results stay in locals until
  // the screen is known to exist.
  if (!self) co_return;
  _catalogue = catalogue;
  _annees = _nomsAnnees(annees);
  const QString courante = anneeScolaire::courante();
  _anneeDepart.clear();
  // Prefers the current year, otherwise the last of the list. With no year at all, the departure
  // stays empty and _charger() refuses to load.
  if (_annees.contains(courante))
    _anneeDepart = courante;
  else if (!_annees.isEmpty())
    _anneeDepart = _annees.last();
  const qsizetype i = _annees.indexOf(_anneeDepart);
  // The arrival is the entry right after the departure. With 2023-2024, 2024-2025 and 2025-2026
  // listed and 2024-2025 as the departure, i is 1 and the arrival is 2025-2026. A departure in
  // last place gives an empty arrival, which the user must then choose.
  _anneeArrivee = i >= 0 && i + 1 < _annees.size() ? _annees.at(i + 1) : QString();

  remplirPucesFrais();
  _pret = true;
  afficher();
}

// Gives the distinct, non-blank year names in text order. Even when the read has failed, the list
// holds the current year if that one is known.
QStringList PassageClasseScreen::_nomsAnnees(const Rows& annees) const {
  QStringList noms;
  for (const Row& a : annees) {
    const QString n = enTexte::champ(a, "nom");
    if (!n.trimmed().isEmpty() && !noms.contains(n)) noms << n;
  }
  std::sort(noms.begin(), noms.end());
  const QString courante = anneeScolaire::courante();
  // Added after the sort, so a current year that was not in the list comes last whatever its name,
  // and _init() finds no year after it.
  if (!courante.isEmpty() && !noms.contains(courante)) noms << courante;
  return noms;
}

void PassageClasseScreen::remplirPucesFrais() {
  // takeAt() hands over the layout item but not the widget inside it, so both are deleted here.
  while (QLayoutItem* it = _pucesFrais->takeAt(0)) {
    delete it->widget();
    delete it;
  }
  for (int k = 0; k < _catalogue.size(); ++k) {
    const Row f = _catalogue.at(k);
    auto* b = new QPushButton(
        enTexte::champ(f, "nom") + QStringLiteral(" (") + enTexte::champ(f, "montant") + QLatin1Char(')'),
        _champsReinscription);
    b->setObjectName(QStringLiteral("fraisCatalogue_") + enTexte::champ(f, "code"));
    b->setProperty("role", "puce");
    // The fee is captured by value: a chip keeps its own copy and does not depend on _catalogue.
    connect(b, &QPushButton::clicked, this, [this, f] { prendreFraisCatalogue(f); });
    // Two chips to a row: the fourth one, k = 3, goes to row 1, column 1.
    _pucesFrais->addWidget(b, k / 2, k % 2);
  }
}

// The progress callback passed to a write. The write can outlast the screen, so the callback holds
// a guarded pointer and does nothing once the screen is gone.
InscriptionEcoleService::Progression PassageClasseScreen::suivi() {
  QPointer<PassageClasseScreen> self(this);
  return [self](int rang, int total) {
    if (self) self->progression(rang, total);
  };
}

// Copies a catalogue fee into the boxes, where it can still be edited. A fee without a currency
// leaves the one already typed.
void PassageClasseScreen::prendreFraisCatalogue(const Row& f) {
  _code->setText(enTexte::champ(f, "code"));
  _libelle->setText(enTexte::champ(f, "nom"));
  _montant->setText(enTexte::champ(f, "montant"));
  if (!enTexte::champ(f, "devise").isEmpty()) _devise->setText(enTexte::champ(f, "devise"));
}

// Replaces the loaded pupils with those of the chosen year and class. The enrolments of that year
// come first; pupil files are read only when there are none.
QCoro::Task<> PassageClasseScreen::_charger() {
  QPointer<PassageClasseScreen> self(this);
  if (_anneeDepart.isEmpty() || _classeDepart.isEmpty()) {
    message(QStringLiteral("Choisissez l'") + TermesSecteur::anneeScolaire().toLower() +
                QStringLiteral(" et la ") + TermesSecteur::classeMin() + QStringLiteral(" de départ."),
            theme::kOrangeAvertissement);
    co_return;
  }
  // Set before the first wait: the redraw disables the load button, and clearing the list takes
  // the previous pupils away at once.
  _chargement = true;
  _eleves.clear();
  _coches.clear();
  afficher();
  std::shared_ptr<InscriptionEcoleService> ins = _inscriptions;
  std::shared_ptr<EcoleDataService> ecole = _ecole;
  InscriptionEcoleService::Filtre f;
  f.annee = _anneeDepart;
  f.classe = _classeDepart;
  f.section = _sectionDepart;
  f.optiona = _optionDepart;
  // Copies for the second read, so that it asks for the same class as the first even if the
  // selection changes meanwhile.
  const QString classe = _classeDepart, option = _optionDepart, section = _sectionDepart;
  Rows lignes;
  QString erreur;
  try {
    const Rows inscrits = co_await ins->getInscriptions(f);
    if (!inscrits.isEmpty()) {
      for (const Row& i : inscrits) lignes << depuisInscriptionPass(i);
    } else {
      const Rows apprenants = co_await ecole->getApprenants(classe, option, section);
      for (const Row& a : apprenants) lignes << depuisFichePass(a);
    }
    trierPass(lignes);
  } catch (const std::exception& e) {
    erreur = texteErreur(e);
    // A failure leaves no partial list behind: the screen shows the error and no pupils.
    lignes.clear();
  }
  if (!self) co_return;
  // A null text means that nothing was thrown; the error is shown only here, after the check that
  // the screen exists.
  if (!erreur.isNull()) message(QStringLiteral("Erreur de chargement : ") + erreur, theme::kRougeErreur);
  _eleves = lignes;
  // Ticks are kept by number and must be set before remplirEleves(), which reads them to check
  // each box.
  for (const Row& r : _eleves) _coches.insert(enTexte::champ(r, "matricule"));
  _chargement = false;
  remplirEleves();
  afficher();
}

// Tells whether the second step is complete: an arrival year for those who stay, and a class as
// well for a promotion. Leaving or graduating needs neither. _appliquer() tests the same
// conditions again in order to name the missing choice.
bool PassageClasseScreen::_decisionOk() const {
  if (resteDansLEcolePass(_decision) && _anneeArrivee.isEmpty()) return false;
  if (_decision == QLatin1String("promu") && _classeArrivee.isEmpty()) return false;
  return true;
}

// Gives the fee to bill, as no line or exactly one. It is empty when the box is unticked, the
// decision ends the schooling here, the code is blank, or the amount is unreadable or not above
// zero. The confirmation text and the write both rely on it.
Rows PassageClasseScreen::_lignesReinscription() const {
  if (!_facturer->isChecked() || !resteDansLEcolePass(_decision)) return {};
  const QString code = _code->text().trimmed();
  if (code.isEmpty()) return {};
  const lecteurNombre::MontantSaisi montant =
      lecteurNombre::montant(_montant->text(), kChampMontantPass, reglesReinscriptionPass());
  if (!montant || montants::centimes(*montant) <= 0) return {};
  Row l;
  l.insert(QStringLiteral("code"), code);
  // A fee left without a label is billed as "Réinscription"; the code has no such fallback and is
  // required.
  l.insert(QStringLiteral("libelle"), ouPass(_libelle->text().trimmed(), QStringLiteral("Réinscription")));
  l.insert(QStringLiteral("montant"), *montant);
  l.insert(QStringLiteral("devise"), _devise->text().trimmed());
  return {l};
}

// Text of the confirmation question. For 12 pupils repeating after 2024-2025, it announces 12
// marked "redoublant(e)s" for 2024-2025, then a new enrolment in the arrival year in the same
// class, then the fee if there is one.
QString PassageClasseScreen::_resume(int n) const {
  const QString e = TermesSecteur::etudiantsMin();
  QString t = QString::number(n) + QLatin1Char(' ') + e + QStringLiteral(" seront marqués ") +
              libelleDecisionPass(_decision) + QStringLiteral(" pour ") + _anneeDepart + QLatin1Char('.');
  if (resteDansLEcolePass(_decision))
    t += QStringLiteral("\n\nNouvelle inscription en ") + _anneeArrivee +
         (_decision == QLatin1String("redoublant")
              ? QStringLiteral(" (même ") + TermesSecteur::classeMin() + QLatin1Char(')')
              : QStringLiteral(" (") + TermesSecteur::classeMin() + QStringLiteral(" d'arrivée choisie)")) +
         QLatin1Char('.');
  else
    t += QStringLiteral("\n\nAucune nouvelle inscription ne sera créée.");
  // Taken from the function that also feeds the write, so a fee that would be dropped is not
  // announced.
  const Rows lignes = _lignesReinscription();
  if (!lignes.isEmpty()) {
    const Row& l = lignes.first();
    t += QStringLiteral("\n\nFrais de réinscription : ") + enTexte::champ(l, "libelle") + QLatin1Char(' ') +
         montants::formatMontant(l.value(QStringLiteral("montant")).toDouble(), enTexte::champ(l, "devise")) +
         QStringLiteral(" — porté au barème de ") + _anneeArrivee + QStringLiteral(" pour ces ") +
         QString::number(n) + QLatin1Char(' ') + e + QLatin1Char('.');
  }
  return t;
}

// Walks the loaded list rather than the set of ticks, which keeps the order by name and yields
// full rows, not just numbers.
Rows PassageClasseScreen::selection() const {
  Rows s;
  for (const Row& r : _eleves)
    if (_coches.contains(enTexte::champ(r, "matricule"))) s << r;
  return s;
}

// Warns the user itself when nothing is ticked, so callers only have to stop on an empty result.
Rows PassageClasseScreen::choisis() {
  const Rows s = selection();
  if (s.isEmpty())
    message(QStringLiteral("Aucun ") + TermesSecteur::etudiantMin() + QStringLiteral(" sélectionné."),
            theme::kOrangeAvertissement);
  return s;
}

// The common frame of applying and cancelling: shows the veil, runs the given coroutine, reports
// the outcome and takes the veil away. `suite` is the text put after the count, so it begins with
// a space.
QCoro::Task<> PassageClasseScreen::ecrire(Ecriture ecriture, PassageEcrit p, QString suite) {
  QPointer<PassageClasseScreen> self(this);
  // Sets _occupe before the wait, which disables both buttons and makes _appliquer() and
  // _annuler() return at once.
  occuper(true);
  const InscriptionEcoleService::Progression prog = suivi();
  int n = 0;
  QString erreur;
  try {
    n = co_await ecriture(_inscriptions, _ecole, std::move(p), prog);
  } catch (const std::exception& e) {
    erreur = texteErreur(e);
  }
  // The write has ended by now, whether or not the screen is still there; only the report to the
  // user is skipped.
  if (!self) co_return;
  if (erreur.isNull()) {
    message(QString::number(n) + suite, theme::kVertSucces);
    // After a success the list is emptied, so the same pupils must be loaded again before another
    // write. After an error the pupils and ticks stay, ready for a new attempt.
    _eleves.clear();
    _coches.clear();
    remplirEleves();
  } else {
    message(QStringLiteral("Erreur : ") + erreur, theme::kRougeErreur);
  }
  // Comes after both outcomes, and its redraw also shows the emptied list.
  occuper(false);
}

// Checks the choices, asks for confirmation, then writes. The checks are made again here because
// the years and classes can change after the second step was passed.
QCoro::Task<> PassageClasseScreen::_appliquer() {
  if (_occupe) co_return;
  QPointer<PassageClasseScreen> self(this);
  const Rows choisis = this->choisis();
  const QString anneeMin = TermesSecteur::anneeScolaire().toLower();
  const QString classeMin = TermesSecteur::classeMin();
  // The warning has already been shown by choisis().
  if (choisis.isEmpty()) co_return;
  if (resteDansLEcolePass(_decision) && _anneeArrivee.isEmpty()) {
    message(QStringLiteral("Choisissez l'") + anneeMin + QStringLiteral(" d'arrivée."),
            theme::kOrangeAvertissement);
    co_return;
  }
  const bool promu = _decision == QLatin1String("promu");
  if (promu && _classeArrivee.isEmpty()) {
    message(QStringLiteral("Choisissez la ") + classeMin + QStringLiteral(" d'arrivée."),
            theme::kOrangeAvertissement);
    co_return;
  }
  // A promotion is refused only when both year and class are unchanged. The same class in another
  // year passes, and so does another class within the same year.
  if (promu && _anneeArrivee == _anneeDepart && _classeArrivee == _classeDepart) {
    message(QStringLiteral("La ") + classeMin + QStringLiteral(" d'arrivée est identique à celle de départ."),
            theme::kOrangeAvertissement);
    co_return;
  }
  // The amount is checked only when it would be billed; with the box unticked or no code, a wrong
  // amount does not block the decision. Zero or an empty box passes here and simply yields no fee
  // line.
  if (_facturer->isChecked() && resteDansLEcolePass(_decision) && !_code->text().trimmed().isEmpty()) {
    QString refus;
    if (!erreurChamp::lireMontant(_montant, kChampMontantPass, reglesReinscriptionPass(), &refus)) {
      message(refus, theme::kOrangeAvertissement);
      co_return;
    }
  }
  const bool oui = co_await questionConfirmation::demander(
      this, QStringLiteral("confirmerPassage"), QStringLiteral("Confirmer le passage"),
      _resume(int(choisis.size())), QStringLiteral("Annuler"), QStringLiteral("Confirmer"));
  // The screen may have closed, or another write begun, while the question was open. The pointer
  // is tested first because _occupe is a member.
  if (!self || !oui || _occupe) co_return;

  PassageEcrit p;
  p.anneeArrivee = _anneeArrivee;
  p.anneeDepart = _anneeDepart;
  p.classeArrivee = _classeArrivee;
  p.optionArrivee = _optionArrivee;
  p.sectionArrivee = _sectionArrivee;
  p.decision = _decision;
  // The pupils ticked when the button was pressed, the same ones counted in the question.
  p.eleves = choisis;
  p.lignes = _lignesReinscription();
  // The settings keep what was typed, trimmed but not converted, and are filled even when this
  // application bills nothing.
  p.reglages.insert(QStringLiteral("actif"), _facturer->isChecked());
  p.reglages.insert(QStringLiteral("code"), _code->text().trimmed());
  p.reglages.insert(QStringLiteral("libelle"), _libelle->text().trimmed());
  p.reglages.insert(QStringLiteral("montant"), _montant->text().trimmed());
  p.reglages.insert(QStringLiteral("devise"), _devise->text().trimmed());
  co_await ecrire(&ecrirePassagePass, std::move(p),
                  QLatin1Char(' ') + TermesSecteur::etudiantsMin() + QStringLiteral(" traité(s)."));
}

// Undoes a move for the ticked pupils after a confirmation. The departure year is required, since
// that is where they become "inscrit" again; the current decision plays no part.
QCoro::Task<> PassageClasseScreen::_annuler() {
  if (_occupe) co_return;
  QPointer<PassageClasseScreen> self(this);
  const Rows choisis = this->choisis();
  if (choisis.isEmpty()) co_return;
  if (_anneeDepart.isEmpty()) {
    message(QStringLiteral("Choisissez l'") + TermesSecteur::anneeScolaire().toLower() +
                QStringLiteral(" de départ."),
            theme::kOrangeAvertissement);
    co_return;
  }
  const QString texte = QStringLiteral("Pour ") + QString::number(choisis.size()) + QLatin1Char(' ') +
                        TermesSecteur::etudiantsMin() + QStringLiteral(" :\n\n• l'inscription de ") +
                        ouPass(_anneeArrivee, QStringLiteral("l'année d'arrivée")) +
                        QStringLiteral(" sera retirée ;\n• leur inscription de ") + _anneeDepart +
                        QStringLiteral(" repasse à « inscrit » ;\n• leur fiche revient à la ") +
                        TermesSecteur::classeMin() + QStringLiteral(" de ") + _anneeDepart +
                        QStringLiteral(".\n\nÀ n'utiliser qu'en cas d'erreur de passage.");
  const bool oui = co_await questionConfirmation::demander(
      this, QStringLiteral("confirmerAnnulation"), QStringLiteral("Annuler le passage"), texte,
      QStringLiteral("Non"), QStringLiteral("Oui, annuler"));
  // Same tests as in _appliquer(), for the same reasons.
  if (!self || !oui || _occupe) co_return;
  PassageEcrit p;
  p.anneeArrivee = _anneeArrivee;
  p.anneeDepart = _anneeDepart;
  p.eleves = choisis;
  co_await ecrire(&ecrireAnnulationPass, std::move(p), QStringLiteral(" passage(s) annulé(s)."));
}

QCoro::Task<> PassageClasseScreen::_majFicheCourante(QString matricule) {
  return ecrireFichePass(_ecole, matricule, _classeArrivee, _sectionArrivee, _optionArrivee);
}

QCoro::Task<> PassageClasseScreen::_restaurerFiche(Row eleve) {
  return ecrireFichePass(_ecole, enTexte::champ(eleve, "matricule"), enTexte::champ(eleve, "classe"),
                         enTexte::champ(eleve, "section"), enTexte::champ(eleve, "optiona"));
}

// Goes one step forward when the current one is complete; otherwise it says what is missing and
// stays.
void PassageClasseScreen::suivant() {
  if (_etape == 0 && !_departOk()) {
    message(QStringLiteral("Chargez d'abord les ") + TermesSecteur::etudiantsMin() + QLatin1Char('.'),
            theme::kOrangeAvertissement);
    return;
  }
  if (_etape == 1 && !_decisionOk()) {
    message(QStringLiteral("Complétez la décision (année / ") + TermesSecteur::classeMin() +
                QStringLiteral(" d'arrivée)."),
            theme::kOrangeAvertissement);
    return;
  }
  // The bound keeps _etape between 0 and 2, as afficher() uses it to index _contenus.
  if (_etape < 2) ++_etape;
  afficher();
}

// Going back checks nothing and keeps the pupils, the ticks and the decision.
void PassageClasseScreen::precedent() {
  if (_etape > 0) --_etape;
  afficher();
}

// Opens a step from its title. Going back to the first step is free, while the others need what
// comes before them: with pupils loaded and a complete decision, one can jump from the first step
// to the last.
void PassageClasseScreen::ouvrirEtape(int etape) {
  const bool permis =
      etape == 0 || (etape == 1 && !_eleves.isEmpty()) || (etape == 2 && !_eleves.isEmpty() && _decisionOk());
  if (permis)
    _etape = etape;
  else
    message(QStringLiteral("Complétez d'abord l'étape précédente."), theme::kOrangeAvertissement);
  // Needed even after a refusal: the title is checkable and has just toggled itself, and the
  // redraw puts it back in line with _etape.
  afficher();
}

void PassageClasseScreen::choisirAnneeDepart(const QString& annee) {
  _anneeDepart = annee;
  afficher();
}

void PassageClasseScreen::choisirAnneeArrivee(const QString& annee) {
  _anneeArrivee = annee;
  afficher();
}

void PassageClasseScreen::choisirDepart(const QString& section, const QString& option,
                                        const QString& classe) {
  _sectionDepart = section;
  _optionDepart = option;
  _classeDepart = classe;
  afficher();
}

void PassageClasseScreen::choisirArrivee(const QString& section, const QString& option,
                                         const QString& classe) {
  _sectionArrivee = section;
  _optionArrivee = option;
  _classeArrivee = classe;
  afficher();
}

// Changes the decision and forgets the arrival section, option and class. The fields and the
// selector must be reset together, or a class no longer shown could still be written.
void PassageClasseScreen::choisirDecision(const QString& decision) {
  _decision = decision;
  _sectionArrivee.clear();
  _optionArrivee.clear();
  _classeArrivee.clear();
  ++_generation;
  recreerSelecteurArrivee();
  afficher();
}

// Records a tick and brings the boxes in line with it. The set of numbers is the reference; the
// boxes only mirror it.
void PassageClasseScreen::cocher(const QString& matricule, bool oui) {
  if (oui)
    _coches.insert(matricule);
  else
    _coches.remove(matricule);
  // Pupils sharing a number tick together.
  for (QCheckBox* c : std::as_const(_cases)) {
    if (c->property("matricule").toString() != matricule) continue;
    // Without this, setChecked() would send toggled and call cocher() again for each matching box.
    const QSignalBlocker b(c);
    c->setChecked(oui);
  }
  afficher();
}

// Rebuilds the set first, then copies it onto the boxes with their signals blocked, so the page is
// redrawn once and not once per pupil.
void PassageClasseScreen::toutCocher(bool oui) {
  _coches.clear();
  if (oui)
    for (const Row& r : _eleves) _coches.insert(enTexte::champ(r, "matricule"));
  for (QCheckBox* c : std::as_const(_cases)) {
    const QSignalBlocker b(c);
    c->setChecked(_coches.contains(c->property("matricule").toString()));
  }
  afficher();
}

// Rebuilds the boxes from _eleves and _coches. It must be called after each change of the pupil
// list, as afficher() updates only the counter and visibility, not the boxes.
void PassageClasseScreen::remplirEleves() {
  for (QCheckBox* c : std::as_const(_cases)) c->deleteLater();
  _cases.clear();
  while (QLayoutItem* it = _listeEleves->takeAt(0)) {
    delete it->widget();
    delete it;
  }
  for (int i = 0; i < _eleves.size(); ++i) {
    const Row& r = _eleves.at(i);
    const QString matricule = enTexte::champ(r, "matricule");
    const QString statut = enTexte::champ(r, "statut");
    QString sous = QStringLiteral("Mat. ") + matricule;
    // The status is shown only when it says more than "inscrit", for instance when a pupil has
    // already been marked by an earlier decision.
    if (!statut.isEmpty() && statut != QLatin1String("inscrit")) sous += QStringLiteral("  •  ") + statut;
    auto* c = new QCheckBox(enTexte::champ(r, "nom_complet") + QStringLiteral("\n") + sous, _blocEleves);
    c->setObjectName(QStringLiteral("eleve_%1").arg(i));
    // This property is how cocher() and toutCocher() find the boxes of a given number.
    c->setProperty("matricule", matricule);
    // Set before the connection below, so the initial tick does not go through cocher().
    c->setChecked(_coches.contains(matricule));
    connect(c, &QCheckBox::toggled, this, [this, matricule](bool oui) { cocher(matricule, oui); });
    _listeEleves->addWidget(c);
    _cases << c;
  }
}

// Brings a year list in line with _annees and the given value, with signals blocked so that a
// redraw is not taken for a choice by the user.
void PassageClasseScreen::remplirAnnees(QComboBox* liste, const QString& valeur) {
  const QSignalBlocker b(liste);
  QStringList actuels;
  for (int i = 0; i < liste->count(); ++i) actuels << liste->itemText(i);
  // Refilled only when the years differ, since this runs at every redraw.
  if (actuels != _annees) {
    liste->clear();
    liste->addItems(_annees);
  }
  // A year that is empty or not listed gives index -1, which leaves the list without a selection.
  liste->setCurrentIndex(int(_annees.indexOf(valeur)));
}

// Redraws the page from the fields and can be called at any moment once the constructor has built
// the widgets. It does not rebuild the pupils' boxes.
void PassageClasseScreen::afficher() {
  for (int i = 0; i < 3; ++i) {
    const bool fait = i < _etape;
    // With _etape at 1, the titles read "✓  Départ", "2  Décision" and "3  Validation", and their
    // states are "fait", "actif" and "a-venir".
    _titres[i]->setText(QStringLiteral("%1  %2").arg(fait ? QStringLiteral("✓") : QString::number(i + 1),
                                                     QString::fromUtf8(kTitresEtapesPass[i])));
    _titres[i]->setChecked(i <= _etape);
    _titres[i]->setProperty("etat", fait ? "fait" : i == _etape ? "actif" : "a-venir");
    _contenus[i]->setVisible(i == _etape);
  }
  // The navigation row sits right under the current step's content.
  QWidget* nav = _navigation;
  auto* lc = static_cast<QVBoxLayout*>(nav->parentWidget()->layout());
  // Taken out before the position is computed, because its presence shifts the indexes after it.
  // Without it the column runs title, content, title, content, so step 1 has its content at index
  // 3 and the row goes in at 4. On the first call the row is not in the layout yet and nothing is
  // removed.
  lc->removeWidget(nav);
  lc->insertWidget(lc->indexOf(_contenus[_etape]) + 1, nav);
  _precedent->setVisible(_etape > 0);
  _suivant->setVisible(_etape < 2);

  remplirAnnees(_listeDepart, _anneeDepart);
  remplirAnnees(_listeArrivee, _anneeArrivee);
  _boutonCharger->setText(_chargement ? QStringLiteral("Chargement...")
                                      : QStringLiteral("Charger les ") + TermesSecteur::etudiantsMin());
  _boutonCharger->setEnabled(!_chargement);
  _charges->setText(QString::number(_eleves.size()) + QLatin1Char(' ') + TermesSecteur::etudiantsMin() +
                    QStringLiteral(" chargé(s). Cliquez « Suivant »."));
  _charges->setVisible(!_eleves.isEmpty());

  const QString cm = TermesSecteur::classeMin();
  _aideDecision->setText(
      QStringLiteral("ℹ  Ce qui arrive à ces ") + TermesSecteur::etudiantsMin() +
      QStringLiteral(" à la fin de ") + ouPass(_anneeDepart, QStringLiteral("l'année de départ")) +
      QStringLiteral(" :\n• Promu(e) : passe à la ") + cm +
      QStringLiteral(" supérieure (choisissez-la ci-dessous).\n• Redoublant(e) : refait la même ") + cm +
      QStringLiteral(
          " l'année suivante.\n• Parti(e) : quitte l'établissement (aucune nouvelle inscription).\n"
          "• Diplômé(e) : a terminé son cursus.\nExemple : 1ère maternelle (année écoulée) → Promu → "
          "2ème maternelle (cette année)."));
  // Relies on _puces and kDecisions having the same order.
  for (int i = 0; i < _puces.size(); ++i) _puces[i]->setChecked(kDecisions.at(i) == _decision);
  const bool reste = resteDansLEcolePass(_decision);
  _blocArrivee->setVisible(reste);
  _blocClasseArrivee->setVisible(_decision == QLatin1String("promu"));
  _noteRedoublant->setVisible(_decision == QLatin1String("redoublant"));
  _noteRedoublant->setText(QStringLiteral("Le redoublant reste dans la même ") + cm +
                           QStringLiteral(" : une nouvelle inscription est ouverte pour ") +
                           ouPass(_anneeArrivee, QStringLiteral("l'année suivante")) + QLatin1Char('.'));
  // Hides the whole fee block for those who leave, but the box inside may stay ticked;
  // _lignesReinscription() therefore tests the decision as well.
  _blocReinscription->setVisible(reste);
  _sousTitreFacturer->setText(QStringLiteral("Ajoutés au barème de ") +
                              ouPass(_anneeArrivee, QStringLiteral("l'année d'arrivée")) +
                              QStringLiteral(" pour les ") + TermesSecteur::etudiantsMin() +
                              QStringLiteral(" de ce lot uniquement."));
  _champsReinscription->setVisible(_facturer->isChecked());

  _videEleves->setVisible(_eleves.isEmpty());
  _blocEleves->setVisible(!_eleves.isEmpty());
  _enteteEleves->setText(TermesSecteur::etudiants() + QStringLiteral(" (") + QString::number(_coches.size()) +
                         QLatin1Char('/') + QString::number(_eleves.size()) + QLatin1Char(')'));
  _boutonAppliquer->setText(_occupe ? QStringLiteral("Veuillez patienter...")
                                    : QStringLiteral("Appliquer le passage"));
  _boutonAppliquer->setEnabled(!_occupe);
  _annulerPassage->setEnabled(!_occupe);

  _texteVoile->setText(texteOccupation());
  _voile->setVisible(_occupe);
  if (_occupe) {
    // Sized again here before it is raised above the page.
    _voile->setGeometry(rect());
    _voile->raise();
  }
  // Sent last, when the widgets already match the new state.
  Q_EMIT etatChange();
}

// Text of the veil: empty when idle, a plain request to wait until a total is known, then the
// progress. Rank 3 of 25 reads "3 sur 25", after the sector's word for a pupil.
QString PassageClasseScreen::texteOccupation() const {
  if (!_occupe) return {};
  if (_total <= 0) return QStringLiteral("Veuillez patienter...");
  return TermesSecteur::etudiant() + QLatin1Char(' ') + QString::number(_rang) + QStringLiteral(" sur ") +
         QString::number(_total) + QStringLiteral(" en cours d'écriture…");
}

// Enters or leaves the busy state. Clearing the counters both ways keeps a new write from opening
// with the figures of the last one.
void PassageClasseScreen::occuper(bool oui) {
  _occupe = oui;
  _rang = 0;
  _total = 0;
  afficher();
}

// Updates only the veil's text, as a full redraw at each report would be wasted work.
void PassageClasseScreen::progression(int rang, int total) {
  _rang = rang;
  _total = total;
  _texteVoile->setText(texteOccupation());
}

void PassageClasseScreen::message(const QString& texte, const QColor& couleur) {
  BarreMessage::montrer(this, texte, 4000, couleur);
}
