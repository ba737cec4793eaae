/*
 * Lists who is concerned by one fee of a school year and turns that list into a PDF. The
 * constructor builds the widgets once, then _init fills the year and fee lists and picks the
 * defaults. A search reads enrolments, scales and payments through the two services and leaves the
 * kept rows in _resultats, which both the cards and the export read. State that shows on screen is
 * changed first and then drawn by afficher. The coroutines hold a QPointer to the screen, since it
 * can be destroyed while a read is pending.
 */
#include "secteurs/ecole/rapport_reinscriptions_ecole.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/annee_scolaire.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "core/termes_secteur.h"
#include "impression/rapport_genere.h"
#include "secteurs/ecole/ecole_data_service.h"
#include "secteurs/ecole/inscription_ecole_service.h"
#include "secteurs/ecole/page_ecole.h"
#include "secteurs/ecole/rapports_frais_ecole.h"
#include "secteurs/ecole/section_option_classe_selector.h"
#include "ui/barre_attente.h"
#include "ui/barre_message.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/theme.h"

namespace rapportReinscriptionsEcole {
namespace {
// Falls back to the bare code when the catalogue has no such fee, so the report header still names
// something. Code F1 with the name Inscription gives "F1 - Inscription".
QString libelleFrais(const Rows& catalogue, const QString& code) {
  for (const Row& f : catalogue)
    if (enTexte::champ(f, "code") == code) return code + QStringLiteral(" - ") + enTexte::champ(f, "nom");
  return code;
}

// Kept out of the coroutine: GCC 12 destroys a conditional's temporaries twice in one.
QString messageVide(bool soldes) {
  return soldes ? QStringLiteral("Aucun impayé pour ce frais.")
                : QStringLiteral("Aucune inscription concernée par ce frais.");
}
}  // namespace
}  // namespace rapportReinscriptionsEcole

// Order matters here: afficher dereferences nearly all of these widgets, so it runs once they
// exist, and _init starts last because it ends in afficher too. The services are shared pointers
// so that a running coroutine can hold its own reference.
RapportReinscriptionsScreen::RapportReinscriptionsScreen(QWidget* parent)
    : QWidget(parent),
      _inscriptions(std::make_shared<InscriptionEcoleService>()),
      _ecole(std::make_shared<EcoleDataService>()) {
  setObjectName(QStringLiteral("RapportReinscriptionsScreen"));
  QVBoxLayout* lc = pageEcole::defilante(this, barreTitre(this, QStringLiteral("Frais non payés")),
                                         QStringLiteral("defilementImpayes"), 10);
  // The widget inside the scroll area, parent of what is added below the card.
  QWidget* corps = lc->parentWidget();

  QVBoxLayout* lf = pageEcole::carte(lc);
  QWidget* carte = lf->parentWidget();
  _listeAnnees = pageEcole::listeAnnees(lf, QStringLiteral("📅  ") + TermesSecteur::anneeScolaire(),
                                        QStringLiteral("anneeImpayes"), this,
                                        [this](const QString& annee) { choisirAnnee(annee); });
  lf->addWidget(libelle::enveloppe(QStringLiteral("🧾  Frais concerné"), carte, "petit"));
  _listeFrais = new QComboBox(carte);
  _listeFrais->setObjectName(QStringLiteral("fraisImpayes"));
  // StrongFocus accepts Tab and click but not the wheel, so scrolling over the list does not give
  // it the focus.
  _listeFrais->setFocusPolicy(Qt::StrongFocus);
  // activated fires on a user's choice only, so the setCurrentIndex call in afficher does not come
  // back here as a selection. The code travels as item data, apart from the displayed label.
  connect(_listeFrais, &QComboBox::activated, this,
          [this](int i) { choisirFrais(_listeFrais->itemData(i).toString()); });
  lf->addWidget(_listeFrais);
  _selecteur = pageEcole::selecteurClasse(lf, QStringLiteral("selecteurImpayes"), this,
                                          [this](const QString& classe) { choisirClasse(classe); });
  _soldes = pageEcole::caseCochee(lf, QStringLiteral("Uniquement les soldes restants"),
                                  QStringLiteral("soldesRestants"), &_sousTitreSoldes, this,
                                  [this] { afficher(); });
  // Created without text: afficher writes the label, which changes while a search runs.
  _boutonRechercher = new QPushButton(carte);
  _boutonRechercher->setObjectName(QStringLiteral("rechercherImpayes"));
  _boutonRechercher->setProperty("role", "primaire");
  _boutonRechercher->setMinimumHeight(42);
  connect(_boutonRechercher, &QPushButton::clicked, this,
          [this] { lancerTache(_rechercher(), QStringLiteral("Frais non payés")); });
  lf->addWidget(_boutonRechercher);

  _attente = barreAttente::creer(corps, QString(), 6);
  lc->addWidget(_attente);
  _effectif = libelle::enveloppe(QString(), corps, "sous-titre");
  _effectif->setObjectName(QStringLiteral("effectifImpayes"));
  lc->addWidget(_effectif);
  _cartes = disposition::colonne(6);
  lc->addLayout(_cartes);
  _generer = bouton::simple(QStringLiteral("🖨  Générer le PDF"), corps, "secondaire",
                            QStringLiteral("genererPdfImpayes"), 40);
  connect(_generer, &QPushButton::clicked, this,
          [this] { lancerTache(_exporter(), QStringLiteral("Frais non payés")); });
  lc->addWidget(_generer);
  _aucun = libelle::enveloppe(QStringLiteral("Aucun résultat."), corps, "discret");
  _aucun->setObjectName(QStringLiteral("aucunResultat"));
  _aucun->setAlignment(Qt::AlignCenter);
  lc->addWidget(_aucun);
  lc->addStretch(1);

  clavier::retour(this);
  clavier::actionPrincipale(this, _boutonRechercher);
  clavier::premierFocus(this, _listeAnnees);
  afficher();
  lancerTache(_init(), QStringLiteral("Frais non payés"));
}

RapportReinscriptionsScreen::~RapportReinscriptionsScreen() = default;

// Gathers years and fees in locals and copies them to the members only after the last wait, then
// chooses the defaults and redraws.
QCoro::Task<> RapportReinscriptionsScreen::_init() {
  QPointer<RapportReinscriptionsScreen> self(this);
  _inscriptions->refresh();
  _ecole->refresh();
  // This reference keeps the service alive across the waits even if the screen is destroyed
  // meanwhile.
  std::shared_ptr<EcoleDataService> ecole = _ecole;
  QStringList noms;
  Rows catalogue;
  try {
    const Rows annees = co_await ecole->getAnnees();
    for (const Row& a : annees) {
      const QString n = enTexte::champ(a, "nom");
      if (!n.trimmed().isEmpty() && !noms.contains(n)) noms << n;
    }
    // The catalogue has its own handler so that a failure here keeps the years already read; only
    // the fee list ends up empty.
    try {
      catalogue = co_await ecole->getFrais();
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("Catalogue des frais illisible : ") + texteErreur(e);
    }
  } catch (const std::exception& e) {
    // The catalogue is read after the years: both lists stay empty.
    qWarning().noquote() << QStringLiteral("Années scolaires illisibles : ") + texteErreur(e);
    noms.clear();
  }
  // The members are gone if the screen was destroyed during a wait, so this test must come before
  // the first one is touched.
  if (!self) co_return;
  // Descending text order puts 2025-2026 before 2024-2025, so names of that form start with the
  // latest year.
  std::sort(noms.begin(), noms.end(), std::greater<QString>());
  _annees = noms;
  _catalogue = catalogue;
  const QString courante = anneeScolaire::courante();
  // The current school year wins when it is listed, otherwise the first of the sorted list. With
  // no years, value(0) yields an empty string, which _rechercher refuses.
  if (_annees.contains(courante))
    _annee = courante;
  else
    _annee = _annees.value(0);
  _frais.clear();
  // The first fee whose name contains "inscription" in any letter case is the default:
  // "Réinscription" matches as well as "Inscription", and catalogue order decides between them.
  // With no match _frais stays empty and a search asks for a choice.
  for (const Row& f : _catalogue)
    if (enTexte::champ(f, "nom").toLower().contains(QStringLiteral("inscription"))) {
      _frais = enTexte::champ(f, "code");
      break;
    }
  _listeFrais->clear();
  for (const Row& f : _catalogue)
    _listeFrais->addItem(enTexte::champ(f, "code") + QStringLiteral(" - ") + enTexte::champ(f, "nom"),
                         enTexte::champ(f, "code"));
  _pret = true;
  afficher();
}

void RapportReinscriptionsScreen::choisirAnnee(const QString& annee) {
  _annee = annee;
  afficher();
}

void RapportReinscriptionsScreen::choisirFrais(const QString& code) {
  _frais = code;
  afficher();
}

// Nothing afficher draws depends on the class, so there is no redraw.
void RapportReinscriptionsScreen::choisirClasse(const QString& classe) { _classe = classe; }

// Runs one search at a time: checks the choices, reads the data, then publishes either the rows or
// an error message.
QCoro::Task<> RapportReinscriptionsScreen::_rechercher() {
  if (_recherche) co_return;
  QPointer<RapportReinscriptionsScreen> self(this);
  if (_annee.isEmpty() || _frais.isEmpty()) {
    message(QStringLiteral("Choisissez l'") + TermesSecteur::anneeScolaire().toLower() +
                QStringLiteral(" et le frais."),
            theme::kOrangeAvertissement);
    co_return;
  }
  // Raised before the first wait, so a second click during the reads returns at the guard above.
  // _cherche stays true from now on and lets afficher tell "nothing found" from "not searched
  // yet".
  _recherche = true;
  _cherche = true;
  // Old rows are dropped at once, so a failed search leaves an empty list and not the previous
  // answer.
  _resultats.clear();
  afficher();
  std::shared_ptr<InscriptionEcoleService> ins = _inscriptions;
  std::shared_ptr<EcoleDataService> ecole = _ecole;
  InscriptionEcoleService::Filtre f;
  f.annee = _annee;
  f.classe = _classe;
  // The choices are copied because the user can still change them during the waits; all the reads
  // and the filter then work on the same values.
  const QString code = _frais, annee = _annee;
  const bool soldes = _soldes->isChecked();
  Rows lignes;
  QString erreur;
  try {
    const Rows lues = co_await ins->getInscriptions(f);
    const Rows catalogue = co_await ecole->getFrais();
    // The enrolments pass through baremesComplets before impayes, which looks for the fee in each
    // one's scale.
    const Rows inscriptions = co_await ins->baremesComplets(annee, lues, catalogue);
    const EcoleDataService::PayesParDevise payes = co_await ecole->getPayeResume(code, annee);
    lignes = rapportsFraisEcole::impayes(inscriptions, payes, code, soldes);
  } catch (const std::exception& e) {
    erreur = texteErreur(e);
  }
  if (!self) co_return;
  // Lowered on failure as well as success, otherwise the button would stay disabled.
  _recherche = false;
  // A null string means that no exception was caught.
  if (!erreur.isNull()) {
    message(QStringLiteral("Erreur : ") + erreur, theme::kRougeErreur);
  } else {
    _resultats = lignes;
    if (lignes.isEmpty()) message(rapportReinscriptionsEcole::messageVide(soldes), theme::kVertSucces);
  }
  afficher();
}

// Builds the PDF from the rows already on screen, without a new read, writes a working copy and
// then offers it.
QCoro::Task<> RapportReinscriptionsScreen::_exporter() {
  QPointer<RapportReinscriptionsScreen> self(this);
  // Held through a QPointer because the dialog may already be gone when it is time to close it.
  QPointer<QDialog> attente = pageEcole::attenteDocument(this);
  rapportsFraisEcole::EnteteImpayes e;
  e.annee = _annee;
  e.frais = rapportReinscriptionsEcole::libelleFrais(_catalogue, _frais);
  e.classe = _classe;
  e.soldesSeuls = _soldes->isChecked();
  QString copie;
  QString erreur;
  try {
    _dernierPdf = rapportsFraisEcole::fraisNonPayesPdf(_resultats, e, &_dernieresPages);
    copie = rapportGenere::ecrireCopieTravail(_dernierPdf, QStringLiteral("frais_non_payes"));
    // The writer reports failure by an empty path, turned here into an error so that both kinds of
    // failure end in the same message.
    if (copie.isEmpty()) erreur = QStringLiteral("le document n'a pas pu être écrit.");
  } catch (const std::exception& err) {
    erreur = texteErreur(err);
  }
  if (attente) attente->accept();
  if (!self) co_return;
  if (!erreur.isNull()) {
    message(QStringLiteral("Erreur : ") + erreur, theme::kRougeErreur);
    co_return;
  }
  co_await rapportGenere::proposer(QPointer<QWidget>(this), copie, QStringLiteral("frais_non_payes"));
}

// One result card: name, number and class on the left, balance and amount paid on the right.
QWidget* RapportReinscriptionsScreen::_carte(const Row& r) {
  // Made without a parent; adding the card to the _cartes layout gives it one.
  auto* c = carte::cadre(nullptr, QStringLiteral("carteImpaye"));
  auto* l = disposition::ligne(c, {14, 10, 14, 10});
  auto* gauche = new QVBoxLayout;
  auto* titre = libelle::enveloppe(enTexte::champ(r, "nom_complet"), c, "sous-titre");
  gauche->addWidget(titre);
  gauche->addWidget(libelle::enveloppe(QStringLiteral("Mat. ") + enTexte::champ(r, "matricule") +
                                           QStringLiteral("   •   ") + TermesSecteur::classe() +
                                           QStringLiteral(" : ") + enTexte::champ(r, "classe"),
                                       c, "discret"));
  l->addLayout(gauche, 1);
  auto* droite = new QVBoxLayout;
  const double solde = lecteurNombre::champ(r, "solde");
  // The colour is decided in cents, so a remainder that counts as zero cents is not shown as a
  // debt. A negative balance, from an overpayment, also takes the "succes" style.
  auto* s = libelle::enveloppe(montants::formatMontant(solde, enTexte::champ(r, "devise")), c,
                               montants::centimes(solde) > 0 ? "erreur" : "succes");
  s->setObjectName(QStringLiteral("soldeImpaye"));
  s->setAlignment(Qt::AlignRight);
  droite->addWidget(s);
  auto* p =
      libelle::enveloppe(QStringLiteral("payé ") + montants::formatMontant(lecteurNombre::champ(r, "paye"),
                                                                           enTexte::champ(r, "devise")),
                         c, "discret");
  p->setAlignment(Qt::AlignRight);
  droite->addWidget(p);
  l->addLayout(droite);
  return c;
}

// Redraws the whole screen from the members and can be called at any time after construction.
void RapportReinscriptionsScreen::afficher() {
  {
    // Signals are blocked so that refilling and selecting by code does not look like a user's
    // choice.
    const QSignalBlocker b(_listeAnnees);
    // The list is refilled only when the counts differ, which is enough because _annees is
    // assigned in _init alone.
    if (_listeAnnees->count() != _annees.size()) {
      _listeAnnees->clear();
      _listeAnnees->addItems(_annees);
    }
    // indexOf gives -1 for a year that is not listed, which leaves the list without a selection.
    _listeAnnees->setCurrentIndex(int(_annees.indexOf(_annee)));
  }
  {
    const QSignalBlocker b(_listeFrais);
    _listeFrais->setCurrentIndex(_listeFrais->findData(_frais));
  }
  _sousTitreSoldes->setText(_soldes->isChecked()
                                ? QStringLiteral("Seuls ceux qui doivent encore quelque chose.")
                                : QStringLiteral("Tous les ") + TermesSecteur::etudiantsMin() +
                                      QStringLiteral(" concernés par ce frais."));
  _boutonRechercher->setText(_recherche ? QStringLiteral("Recherche...") : QStringLiteral("🔍  Rechercher"));
  _boutonRechercher->setEnabled(!_recherche);
  _attente->setVisible(_recherche);
  // takeAt hands over the layout item but does not delete its widget, so both are deleted. Without
  // the first delete, old cards would stay on screen under the new ones.
  while (QLayoutItem* it = _cartes->takeAt(0)) {
    delete it->widget();
    delete it;
  }
  const bool resultats = !_recherche && !_resultats.isEmpty();
  if (resultats)
    for (const Row& r : std::as_const(_resultats)) _cartes->addWidget(_carte(r));
  _effectif->setText(QString::number(_resultats.size()) + QLatin1Char(' ') + TermesSecteur::etudiantsMin());
  _effectif->setVisible(resultats);
  _generer->setVisible(resultats);
  _aucun->setVisible(!_recherche && _resultats.isEmpty() && _cherche);
  Q_EMIT etatChange();
}

void RapportReinscriptionsScreen::message(const QString& texte, const QColor& couleur) {
  BarreMessage::montrer(this, texte, 4000, couleur);
}
