/*
 * Shows the receipt of one transaction and sends it to print or to sharing. The constructor builds
 * the widgets, fills the summary through initData and queues a first print for the event loop. The
 * receipt state read from the preferences is kept in _etat; recu() copies it with the current
 * time, and the summary, the PDF and the shared text are all drawn from such copies. _format
 * selects the PDF that document() builds, and _impressionEnCours, set by the print callback,
 * blocks both print buttons during a print.
 */
#include "secteurs/banque_coop/impression_coopec_screen.h"

#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/copie_travail.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/taches.h"
#include "impression/impression_recu.h"
#include "ui/anneau.h"
#include "ui/barre_message.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/partage.h"
#include "ui/voile.h"

namespace impressionCoopecScreen {
namespace {
// The mark appears once in the title bar and once in the card; the object name passed in tells the
// two apart.
QLabel* duplicata(QWidget* parent, const char* nom) {
  auto* l = libelle::simple(QStringLiteral("DUPLICATA"), parent, "erreur");
  l->setObjectName(QString::fromLatin1(nom));
  l->setStyleSheet(QStringLiteral("font-weight: bold;"));
  return l;
}
}  // namespace
}  // namespace impressionCoopecScreen

// The map is moved into _transaction, so the parameter is no longer usable in the body and
// everything reads the member.
ImpressionCoopecScreen::ImpressionCoopecScreen(QVariantMap transaction, bool estDuplicata, QWidget* parent)
    : QWidget(parent), _transaction(std::move(transaction)), _estDuplicata(estDuplicata) {
  setObjectName(QStringLiteral("ImpressionCoopecScreen"));
  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  // barreTitre hands back its right-hand layout through the pointer, so it must run before
  // anything is added on that side.
  racine->addWidget(barreTitre(this, QStringLiteral("Reçu de transaction"), &droite));
  if (_estDuplicata) droite->addWidget(impressionCoopecScreen::duplicata(this, "duplicataBarre"));
  _imprimerBarre = bouton::simple(QStringLiteral("🖨"), this, {}, QStringLiteral("imprimerBarre"));
  _imprimerBarre->setToolTip(QStringLiteral("Imprimer"));
  connect(_imprimerBarre, &QPushButton::clicked, this, &ImpressionCoopecScreen::showFormatDialog);
  droite->addWidget(_imprimerBarre);
  auto* partagerBarre = bouton::simple(QStringLiteral("⤴"), this, {}, QStringLiteral("partagerBarre"));
  partagerBarre->setToolTip(QStringLiteral("Partager"));
  connect(partagerBarre, &QPushButton::clicked, this, &ImpressionCoopecScreen::partagerRecu);
  droite->addWidget(partagerBarre);

  // The order of the pages matters: the waiting ring is index 0 and the summary index 1, the
  // number initData switches to.
  _pile = new QStackedWidget(this);
  auto* attente = new QWidget(_pile);
  auto* la = new QVBoxLayout(attente);
  la->addWidget(new Anneau(36, attente), 0, Qt::AlignCenter);
  _pile->addWidget(attente);

  auto* defile = defilement::zone(_pile);
  auto* corps = new QWidget(defile);
  auto* lc = disposition::colonne(corps, {20, 20, 20, 20}, 16);
  auto* carte = carte::cadre(corps, QStringLiteral("recapitulatif"));
  // Only the card's layout is kept; construireRecap gets back to the card itself through
  // parentWidget().
  _carte = disposition::colonne(carte, {18, 16, 18, 16});
  lc->addWidget(carte);
  auto* boutons = new QHBoxLayout;
  _reimprimer =
      bouton::simple(QStringLiteral("Réimprimer"), corps, "primaire", QStringLiteral("reimprimer"), 44);
  connect(_reimprimer, &QPushButton::clicked, this, &ImpressionCoopecScreen::showFormatDialog);
  auto* partager =
      bouton::simple(QStringLiteral("Partager"), corps, "secondaire", QStringLiteral("partager"), 44);
  connect(partager, &QPushButton::clicked, this, &ImpressionCoopecScreen::partagerRecu);
  boutons->addWidget(_reimprimer);
  boutons->addWidget(partager);
  lc->addLayout(boutons);
  lc->addStretch(1);
  defile->setWidget(corps);
  _pile->addWidget(defile);
  racine->addWidget(_pile, 1);
  clavier::retour(this);
  clavier::premierFocus(this, _reimprimer);

  // This needs _pile and _carte, so it can only come after the widgets are built.
  initData();
  // The automatic print comes once the first frame is up, with the details and logo read again.
  _format = QStringLiteral("a4");
  // With the screen as context, the timer does not fire if the screen is destroyed first.
  QTimer::singleShot(0, this, [this] {
    lancerTache(
        [](QPointer<ImpressionCoopecScreen> self) -> QCoro::Task<> {
          if (!self) co_return;
          self->_etat = RecuCoopec::depuisPreferences(self->_transaction, self->_estDuplicata);
          co_await self->imprimer();
        }(this),
        QStringLiteral("impression reçu coopec"));
  });
}

// The state is read first because construireRecap takes the amount, the currency and the agent
// from it.
void ImpressionCoopecScreen::initData() {
  _etat = RecuCoopec::depuisPreferences(_transaction, _estDuplicata);
  _pret = true;
  construireRecap();
  _pile->setCurrentIndex(1);
}

// Rows are appended and nothing is cleared, so this must run only once per screen; a second call
// would double the summary.
void ImpressionCoopecScreen::construireRecap() {
  QWidget* carte = _carte->parentWidget();
  auto* titre = libelle::simple(QStringLiteral("Récapitulatif"), carte, "sous-titre");
  _carte->addWidget(titre);
  if (_estDuplicata) _carte->addWidget(impressionCoopecScreen::duplicata(carte, "duplicataCarte"));
  auto* filet = new QFrame(carte);
  filet->setFrameShape(QFrame::HLine);
  _carte->addWidget(filet);
  const RecuCoopec r = recu();
  // A key missing from the transaction gives an empty string, so its row stays in place with a
  // blank value.
  const auto valeur = [this](const char* cle) {
    return _transaction.value(QString::fromLatin1(cle)).toString();
  };
  // The currency comes before the amount: "USD" and "50" give "USD 50". The last row shows the
  // agent of the receipt state, not a value of the transaction.
  const std::pair<const char*, QString> rangees[] = {
      {"N° opération : ", valeur("idtrans")},
      {"Membre : ", valeur("nomMembre")},
      {"Téléphone : ", valeur("telephoneMembre")},
      {"Compte : ", valeur("compte")},
      {"Montant : ", r.devise() + QLatin1Char(' ') + r.montantTexte()},
      {"Opérateur : ", _etat.agent}};
  int i = 0;
  for (const auto& [libelle, v] : rangees) {
    auto* ligne = new QHBoxLayout;
    // The loop variable hides nothing here: before "::" the compiler looks only for namespaces and
    // types, so libelle::simple still means the namespace. The labels need fromUtf8 for their
    // accents and the degree sign.
    auto* l = libelle::simple(QString::fromUtf8(libelle), carte);
    l->setStyleSheet(QStringLiteral("font-weight: 600;"));
    auto* val = libelle::simple(v, carte);
    // The names follow the order of the table, from recap_0 to recap_5, with the amount at
    // recap_4. A row inserted in the middle renames those after it.
    val->setObjectName(QStringLiteral("recap_%1").arg(i++));
    val->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    val->setWordWrap(true);
    ligne->addWidget(l);
    ligne->addWidget(val, 1);
    _carte->addLayout(ligne);
  }
  auto* fin = new QFrame(carte);
  fin->setFrameShape(QFrame::HLine);
  _carte->addWidget(fin);
}

// The time goes on a copy, so _etat keeps what was read and each document or shared text carries
// the moment it was made.
RecuCoopec ImpressionCoopecScreen::recu() const {
  RecuCoopec r = _etat;
  r.moment = horloge::maintenant();
  return r;
}

// Only the exact value "thermique" gives the roll ticket; any other format falls back to A4.
QByteArray ImpressionCoopecScreen::document() const {
  return _format == QLatin1String("thermique") ? recuCoopec::pdfThermique(recu()) : recuCoopec::pdfA4(recu());
}

QString ImpressionCoopecScreen::textePartage() const { return recu().textePartage(); }

// Only the two print buttons follow the flag; sharing stays available during a print.
void ImpressionCoopecScreen::majBoutons() {
  _reimprimer->setEnabled(!_impressionEnCours);
  _imprimerBarre->setEnabled(!_impressionEnCours);
}

// The document is passed as a function, so it is built when the printing code asks for it. The
// name carries the transaction number: "T12" gives "Reçu_T12". The last callback receives the
// start and the end of the print and keeps the flag and the buttons in step.
QCoro::Task<> ImpressionCoopecScreen::imprimer() {
  return impressionRecu::imprimer(
      this,
      {[this] { return document(); },
       QStringLiteral("Reçu_") + _transaction.value(QStringLiteral("idtrans")).toString(),
       _format == QLatin1String("thermique"), _impressionEnCours},
      [this](bool oui) {
        _impressionEnCours = oui;
        majBoutons();
      });
}

// The choice is stored in _format, which imprimer() reads, so it has to be set before the print
// starts. It also becomes the preselected format the next time the dialog opens.
void ImpressionCoopecScreen::showFormatDialog() {
  if (_impressionEnCours) return;
  impressionRecu::dialogueFormat(
      this, {.format = _format, .choix = impressionRecu::choixRouleauA4("Format Thermique (58mm)")},
      [this](const QString& v) { _format = v; },
      [this] { lancerTache(imprimer(), QStringLiteral("impression reçu coopec")); });
}

// The text is computed once, so the file and the message carry the same receipt with the same
// time. For the number "T12" the file is named "recu_T12.txt".
void ImpressionCoopecScreen::partagerRecu() {
  const QString texte = textePartage();
  // The desktop shares files: the text travels as a small file beside the message.
  const QString fichier = copieTravail::ecrireSous(
      texte.toUtf8(), QStringLiteral("recu_") + _transaction.value(QStringLiteral("idtrans")).toString() +
                          QStringLiteral(".txt"));
  partage::partagerOuSignaler(this, fichier, QStringLiteral("REÇU DE DÉPÔT"), texte);
}
