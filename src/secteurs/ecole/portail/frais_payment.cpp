/*
 * Builds a frameless modal sheet that acts as a view over a SuiviPaiementFrais, which holds the
 * payment state. User input is pushed into that object, and its change signal comes back to
 * redessiner, which rereads everything and rebuilds the balance lines. The balance is requested
 * once, just after the first display. Closing stops the object's timers first, and a confirmed
 * payment reaches the caller through the rafraichir callback rather than the dialog result.
 */
#include "secteurs/ecole/portail/frais_payment.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include "core/montants.h"
#include "secteurs/ecole/portail/portail_vues.h"
#include "ui/anneau.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/feuille_bas.h"
#include "ui/police.h"
#include "ui/theme.h"

namespace {
// The colour is written into the style sheet as #rrggbb: the dark red 0xD3, 0x2F, 0x2F with gras
// gives "color: #d32f2f; font-weight: bold;".
QLabel* ligneCouleurFeuilleFrais(const QString& t, const char* nom, QColor c, bool gras = false) {
  auto* l = portailVues::texte(t, nom);
  l->setStyleSheet(
      QStringLiteral("color: %1;%2").arg(c.name(), gras ? QStringLiteral(" font-weight: bold;") : QString()));
  return l;
}
}  // namespace

FeuillePaiementFrais::FeuillePaiementFrais(QWidget* ecran, QStringList annees, FraisAPayer frais,
                                           std::function<void()> rafraichir)
    : QDialog(ecran ? ecran->window() : nullptr), _annees(std::move(annees)) {
  setObjectName(QStringLiteral("feuillePaiementFrais"));
  setWindowTitle(QStringLiteral("Payer un frais"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_StyledBackground);
  setProperty("role", QStringLiteral("feuille"));
  setModal(true);
  // Must exist before the widgets, which take their first values from it. As a child of the dialog
  // it is destroyed with it.
  _suivi = new SuiviPaiementFrais(std::move(frais), this);
  // An empty function is not connected, since calling one throws. With this as context, the
  // callback is dropped once the sheet is destroyed.
  if (rafraichir) connect(_suivi, &SuiviPaiementFrais::paiementConfirme, this, rafraichir);
  // The frais parameter has been moved from by now, so the texts below read the fee held by
  // _suivi.
  const FraisAPayer& f = _suivi->frais();

  auto* l = disposition::colonne(this, {22, 14, 22, 18}, 10);
  auto* tete = new QHBoxLayout;
  auto* titre = portailVues::texte(QStringLiteral("Payer un frais"), "titreFeuille", "titre");
  tete->addWidget(titre, 1);
  auto* x = bouton::simple(QStringLiteral("✕"), nullptr, "discret", QStringLiteral("fermerFeuille"));
  x->setToolTip(QStringLiteral("Fermer"));
  // Push buttons in a dialog are auto-default, so without this Enter in a text field could press
  // the close button.
  x->setAutoDefault(false);
  connect(x, &QPushButton::clicked, this, &FeuillePaiementFrais::fermer);
  tete->addWidget(x);
  l->addLayout(tete);

  auto* boite = carte::cadre(nullptr, QStringLiteral("boiteFrais"));
  auto* b = disposition::colonne(boite, {14, 10, 14, 10}, 4);
  auto* lib = portailVues::texte(f.libelle, "libelleFrais");
  police::gras(lib);
  b->addWidget(lib);
  b->addWidget(portailVues::texte(QStringLiteral("Élève : ") + f.nom, "eleveFrais"));
  _anneeLigne = portailVues::texte(QString(), "anneeFrais");
  b->addWidget(_anneeLigne);
  // Holds a single widget that redessinerSolde replaces as a whole.
  _solde = disposition::colonne(2);
  b->addLayout(_solde);
  l->addWidget(boite);

  // With no years given, _annee stays null, and redessiner tests for that.
  if (!_annees.isEmpty()) {
    l->addWidget(portailVues::texte(QStringLiteral("Année scolaire"), nullptr, "petit"));
    _annee = new QComboBox;
    _annee->setObjectName(QStringLiteral("anneeFeuille"));
    _annee->addItems(_annees);
    // A year missing from the list gives -1, which leaves the combo without a selection.
    _annee->setCurrentIndex(_annees.indexOf(_suivi->annee()));
    // activated fires only for a choice by the user, so the setCurrentIndex in redessiner does not
    // come back here as a new choice.
    connect(_annee, &QComboBox::activated, this, [this](int i) { _suivi->choisirAnnee(_annees.value(i)); });
    l->addWidget(_annee);
  }
  l->addWidget(portailVues::texte(QStringLiteral("Réseau Mobile Money"), nullptr, "petit"));
  _reseau = new QComboBox;
  _reseau->setObjectName(QStringLiteral("reseau"));
  _reseau->addItems(
      {QStringLiteral("M-Pesa"), QStringLiteral("Orange Money"), QStringLiteral("Airtel Money")});
  connect(_reseau, &QComboBox::activated, this, [this](int) { _suivi->setReseau(_reseau->currentText()); });
  l->addWidget(_reseau);

  l->addWidget(portailVues::texte(
      QStringLiteral("Montant à payer (") + SuiviPaiementFrais::codePasserelle(f.devise) + QLatin1Char(')'),
      "libelleMontant", "petit"));
  _montant = new QLineEdit(_suivi->montantTexte());
  _montant->setObjectName(QStringLiteral("montant"));
  // Filters characters only: "12,5" passes and so does an empty field. The text goes to _suivi
  // unparsed.
  _montant->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), _montant));
  _montant->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  // textChanged also fires when redessiner calls setText; the comparison made there keeps the two
  // from answering each other endlessly.
  connect(_montant, &QLineEdit::textChanged, this, [this](const QString& t) { _suivi->setMontantTexte(t); });
  l->addWidget(_montant);

  l->addWidget(portailVues::texte(QStringLiteral("Numéro Mobile Money (qui paie)"), nullptr, "petit"));
  _payeur = new QLineEdit(_suivi->payeur());
  _payeur->setObjectName(QStringLiteral("payeur"));
  _payeur->setPlaceholderText(QStringLiteral("Peut être différent de votre numéro"));
  _payeur->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  connect(_payeur, &QLineEdit::textChanged, this, [this](const QString& t) { _suivi->setPayeur(t); });
  l->addWidget(_payeur);
  l->addWidget(
      portailVues::texte(QStringLiteral("La demande de PIN arrivera sur ce numéro."), nullptr, "discret"));

  _statutLigne = new QWidget;
  auto* s = disposition::ligne(_statutLigne, {0, 4, 0, 4});
  _anneau = new Anneau(16);
  s->addWidget(_anneau);
  _statut = portailVues::texte(QString(), "statut");
  s->addWidget(_statut, 1);
  l->addWidget(_statutLigne);

  _principal = new QPushButton;
  _principal->setObjectName(QStringLiteral("principal"));
  _principal->setProperty("role", "primaire");
  _principal->setMinimumHeight(40);
  // One button serves both ends of the payment, and the state is read at the click, in step with
  // the label redessiner gives it.
  connect(_principal, &QPushButton::clicked, this, [this] {
    if (_suivi->termine())
      fermer();
    else
      _suivi->payer();
  });
  l->addWidget(_principal);

  // The balance colours depend on the theme, so a theme change needs a full redraw.
  portailVues::suivreTheme(this, [this] { redessiner(); });
  connect(_suivi, &SuiviPaiementFrais::change, this, &FeuillePaiementFrais::redessiner);
  redessiner();
}

// Covers a sheet destroyed without passing through fermer. _suivi is still alive here, because Qt
// deletes child objects after this body.
FeuillePaiementFrais::~FeuillePaiementFrais() { _suivi->stopTimers(); }

// The result is Rejected even after a successful payment, so it says nothing about the outcome;
// paiementConfirme carries that.
void FeuillePaiementFrais::fermer() {
  _suivi->stopTimers();
  done(QDialog::Rejected);
}

void FeuillePaiementFrais::keyPressEvent(QKeyEvent* e) {
  // The back key does not dismiss a payment under way; only the sheet's own buttons close it.
  if (e->key() == Qt::Key_Escape) return e->accept();
  QDialog::keyPressEvent(e);
}

void FeuillePaiementFrais::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Runs at each show, before the test below, because the window may have changed size; the
  // balance request happens only once.
  placer();
  if (_premiereImage) return;
  _premiereImage = true;
  QPointer<FeuillePaiementFrais> self(this);
  // The zero delay returns to the event loop before the balance is requested, so opening the sheet
  // does not wait on it.
  QTimer::singleShot(0, this, [self] {
    if (self) self->_suivi->majSolde();
  });
}

void FeuillePaiementFrais::placer() {
  QWidget* fenetre = parentWidget() ? parentWidget()->window() : nullptr;
  if (!fenetre) return;
  // In a window of 1000 by 800 the sheet is 720 wide and at most 736 high (92 % of 800), less if
  // its content needs less.
  const int w = std::min(fenetre->width(), 720);
  const int h = std::min(sizeHint().height(), int(fenetre->height() * 0.92));
  poserEnBas(this, fenetre, QSize(w, h));
}

void FeuillePaiementFrais::redessinerSolde() {
  // deleteLater acts only on a later pass of the event loop. Hiding and detaching the old view now
  // takes it out of the layout, otherwise placer would count its height in the same redraw.
  if (_soldeVue) {
    _soldeVue->hide();
    _soldeVue->setParent(nullptr);
    _soldeVue->deleteLater();
  }
  _soldeVue = new QWidget;
  auto* v = disposition::colonne(_soldeVue, {0, 2, 0, 0}, 2);
  const QString devise = _suivi->frais().devise;
  auto m = [&](double x) { return montants::formatEcole(x, devise); };
  // Lighter on the dark theme, so that the figures keep their contrast.
  const bool sombre = theme::estSombre();
  const QColor rouge = sombre ? QColor(0xEF, 0x9A, 0x9A) : QColor(0xD3, 0x2F, 0x2F);
  const QColor vert = sombre ? QColor(0x81, 0xC7, 0x84) : QColor(0x38, 0x8E, 0x3C);
  // Figures already loaded stay on screen during a later calculation; the waiting line is only for
  // the first one.
  if (_suivi->soldeEnCours() && !_suivi->soldeCharge()) {
    v->addWidget(ligneCouleurFeuilleFrais(QStringLiteral("Calcul du montant dû…"), "calculSolde",
                                          QColor(0x60, 0x7D, 0x8B)));
  } else if (_suivi->soldeCharge()) {
    if (!_suivi->remise().isEmpty())
      v->addWidget(ligneCouleurFeuilleFrais(
          QStringLiteral("Plein ") + m(_suivi->plein()) + QStringLiteral("  •  ") + _suivi->remise(),
          "pleinFeuille", QColor(0x95, 0x75, 0xCD)));
    v->addWidget(portailVues::texte(QStringLiteral("Total à payer : ") + m(_suivi->du()), "totalFeuille"));
    v->addWidget(
        ligneCouleurFeuilleFrais(QStringLiteral("Déjà payé : ") + m(_suivi->paye()), "dejaPaye", vert));
    // Tested in centimes, not on the double; a remainder that does not count as positive there
    // turns the line green.
    const bool reste = montants::centimes(_suivi->reste()) > 0;
    v->addWidget(ligneCouleurFeuilleFrais(QStringLiteral("Reste à payer : ") + m(_suivi->reste()),
                                          "resteFeuille", reste ? rouge : vert, true));
  } else if (montants::centimes(_suivi->reste()) > 0) {
    v->addWidget(
        ligneCouleurFeuilleFrais(QStringLiteral("Reste dû : ") + m(_suivi->reste()), "resteDu", rouge, true));
  }
  _solde->addWidget(_soldeVue);
}

void FeuillePaiementFrais::redessiner() {
  // One flag locks the year, network, amount, payer and main button together, so that the request
  // cannot be altered while it runs. The close button stays usable.
  const bool occupe = _suivi->occupe();
  _anneeLigne->setText(QStringLiteral("Année scolaire : ") + _suivi->annee());
  _anneeLigne->setVisible(!_suivi->annee().isEmpty());
  redessinerSolde();
  if (_annee) {
    _annee->setEnabled(!occupe);
    _annee->setCurrentIndex(_annees.indexOf(_suivi->annee()));
  }
  _reseau->setEnabled(!occupe);
  _montant->setReadOnly(occupe);
  _payeur->setReadOnly(occupe);
  // setText moves the cursor to the end, so it is called only on a real difference; while the user
  // types, both texts are already equal.
  if (_montant->text() != _suivi->montantTexte()) _montant->setText(_suivi->montantTexte());
  _statutLigne->setVisible(!_suivi->statut().isEmpty());
  _anneau->setVisible(occupe);
  _anneau->setCouleur(_suivi->couleurStatut());
  // While busy the elapsed or remaining count from secondes() is appended, for example " (12s)".
  _statut->setText(_suivi->statut() +
                   (occupe ? QStringLiteral(" (%1s)").arg(_suivi->secondes()) : QString()));
  _statut->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(_suivi->couleurStatut().name()));
  if (_suivi->termine())
    _principal->setText(QStringLiteral("Fermer"));
  else if (occupe)
    _principal->setText(QStringLiteral("Paiement en cours…"));
  else
    _principal->setText(QStringLiteral("Payer"));
  _principal->setEnabled(!occupe);
  // Lines appear and disappear with the state and change the wanted height. Before the first
  // display showEvent does the placing.
  if (isVisible()) placer();
}

QCoro::Task<> showFraisPaymentSheet(QWidget* ecran, QStringList annees, FraisAPayer frais,
                                    std::function<void()> rafraichir) {
  // Allocated on the heap because the dialog must outlive the suspension below.
  auto* d = new FeuillePaiementFrais(ecran, std::move(annees), std::move(frais), std::move(rafraichir));
  co_await dialogueDate::attendre(d);
}
