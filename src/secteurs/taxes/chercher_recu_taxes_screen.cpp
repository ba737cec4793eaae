/*
 * Finds a tax receipt from the text of a scanned QR code and offers to print it again.
 * `ouvrirScanner` opens the scanner page and passes its answer to `chercherScan`, which turns on
 * the waiting state and awaits `_searchRecu`; that one ends in either the found sheet or the error
 * dialog. `_dernierScan` and `_recherche` hold what `dessiner` shows, so it must be called after
 * they change. The two coroutines keep a `QPointer` to the screen, as it may be destroyed while
 * they wait, and test it before touching any member again.
 */
#include "secteurs/taxes/chercher_recu_taxes_screen.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "clients/feuilles_clients.h"
#include "core/erreur.h"
#include "core/montants.h"
#include "core/taches.h"
#include "secteurs/taxes/libelles_taxes_donnees.h"
#include "secteurs/taxes/paiement_taxes.h"
#include "ui/anneau.h"
#include "ui/attente_page.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/surface.h"
#include "ui/voile.h"

namespace chercherRecuTaxesScreen {
namespace {
const QString kTache = QStringLiteral("Chercher un reçu");

// A missing key and a database null both come out as an empty string, so callers need only test
// `isEmpty()`.
QString valeur(const Row& r, const char* cle) {
  const QVariant v = r.value(QString::fromLatin1(cle));
  return !v.isValid() || v.isNull() ? QString() : v.toString();
}

// One line of the found sheet: icon, "Label : " in semi-bold, the value cut when too long.
QWidget* ligne(QWidget* parent, const QString& icone, const QString& libelle, const QString& valeur,
               const QString& nom) {
  auto* w = surface::fond(parent, "transparent");
  auto* l = disposition::ligne(w, {0, 2, 0, 2});
  // The `libelle` parameter bears the name of the namespace, but a name before `::` is looked up
  // among namespaces and types only, so this still reaches `libelle::simple`.
  l->addWidget(libelle::simple(icone, w));
  auto* lib = libelle::simple(libelle + QStringLiteral(" : "), w);
  QFont f = lib->font();
  f.setWeight(QFont::DemiBold);
  lib->setFont(f);
  l->addWidget(lib);
  // Here `valeur` is the parameter, which hides the function of the same name. An empty one shows
  // as a dash, so the row never looks cut off.
  const QString v = valeur.isEmpty() ? QStringLiteral("—") : valeur;
  auto* val = libelle::simple(v, w);
  val->setObjectName(nom);
  // The label's own text may be shortened below; the tooltip keeps the whole value readable.
  val->setToolTip(v);
  val->setMinimumWidth(40);
  // With `Ignored` the layout disregards the text's natural width, so a long value can't widen the
  // sheet; the minimum of 40 pixels keeps the column from vanishing.
  val->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // Cut with an ellipsis once laid out.
  val->setText(val->fontMetrics().elidedText(v, Qt::ElideRight, 320));
  l->addWidget(val, 1);
  return w;
}
}  // namespace
}  // namespace chercherRecuTaxesScreen

// The context is read once, when the screen is created, and every search from this screen uses
// that same one.
ChercherRecuTaxesScreen::ChercherRecuTaxesScreen(QWidget* parent)
    : QWidget(parent), _ctx(ContexteTaxes::lire()) {
  setObjectName(QStringLiteral("ChercherRecuTaxesScreen"));
  auto* racine = disposition::colonne(this, {}, 0);
  racine->addWidget(barreTitre(this, QStringLiteral("Chercher un reçu"), nullptr, QSize(35, 35)));

  // Created without a parent widget; `racine` takes ownership when the layout is added to it
  // below.
  auto* corps = disposition::colonne(nullptr, {24, 24, 24, 24}, 14);
  corps->addStretch(1);
  auto* badge = libelle::simple(QStringLiteral("▣"), this);
  badge->setObjectName(QStringLiteral("badgeScanner"));
  badge->setAlignment(Qt::AlignCenter);
  badge->setFixedSize(120, 120);
  badge->setStyleSheet(
      QStringLiteral("border-radius: 60px; background: rgba(90, 130, 220, 0.18); "
                     "color: palette(highlight); font-size: 56px;"));
  corps->addWidget(badge, 0, Qt::AlignHCenter);
  auto* titre = libelle::simple(QStringLiteral("Scanner le QR code\nd'un reçu de taxe"), this);
  titre->setAlignment(Qt::AlignCenter);
  QFont ft = titre->font();
  ft.setBold(true);
  ft.setPixelSize(20);
  titre->setFont(ft);
  corps->addWidget(titre);
  auto* aide = libelle::simple(
      QStringLiteral("Pointez la caméra vers le QR code\ndu reçu pour le retrouver et réimprimer."), this,
      "discret");
  aide->setAlignment(Qt::AlignCenter);
  corps->addWidget(aide);
  _scan = libelle::simple(QString(), this, "encadre");
  _scan->setObjectName(QStringLiteral("dernierScan"));
  _scan->setAlignment(Qt::AlignCenter);
  _scan->setWordWrap(true);
  _scan->hide();
  corps->addWidget(_scan);

  // Page 0 is the button and page 1 the waiting ring. `dessiner` selects them by number, so the
  // order in which they are added matters.
  _action = new QStackedWidget(this);
  _action->setObjectName(QStringLiteral("actionScanner"));
  _scanner = bouton::simple(QStringLiteral("▣  Scanner le QR code"), _action, "primaire",
                            QStringLiteral("scanner"), 48);
  _action->addWidget(_scanner);
  auto* attente = new QWidget(_action);
  (new QVBoxLayout(attente))->addWidget(new Anneau(36, attente), 0, Qt::AlignCenter);
  _action->addWidget(attente);
  _action->setFixedHeight(64);
  corps->addWidget(_action);
  corps->addStretch(2);
  racine->addLayout(corps, 1);
  connect(_scanner, &QPushButton::clicked, this, &ChercherRecuTaxesScreen::ouvrirScanner);
  clavier::premierFocus(this, _scanner);
  clavier::actionPrincipale(this, _scanner);
  clavier::retour(this);
}

// Brings the widgets in line with the state and changes none of it. The last scan stays displayed
// after its search has ended, as nothing resets `_dernierScan`.
void ChercherRecuTaxesScreen::dessiner() {
  _scan->setVisible(_dernierScan.has_value());
  if (_dernierScan) _scan->setText(QStringLiteral("Dernier scan : ") + *_dernierScan);
  _action->setCurrentIndex(_recherche ? 1 : 0);
}

void ChercherRecuTaxesScreen::ouvrirScanner() {
  // One search at a time: while one is running, no new scanner page is opened.
  if (_recherche) return;
  Navigateur* nav = Navigateur::de(this);
  // The cast also accepts null, so a missing navigator, a failed push and a page that gives no
  // answer all end at the return below.
  auto* page = qobject_cast<PageReponse*>(nav ? nav->push(QStringLiteral("ScannerScreen")) : nullptr);
  if (!page) return;
  QPointer<ChercherRecuTaxesScreen> self(this);
  // Taken from the answer itself, not from the page's end: the page is being destroyed then.
  connect(page, &PageReponse::repondu, this, [self](const QVariant& lu) {
    // The text is taken out of the answer at once and copied into the timer's handler, which runs
    // when the page may no longer exist. An empty answer starts no search.
    const QString texte = lu.toString();
    if (!self || texte.isEmpty()) return;
    // A zero delay starts the search from the event loop, once the page has finished sending its
    // answer. With the screen as context, the handler is dropped if the screen is destroyed in
    // between.
    QTimer::singleShot(
        0, self, [self, texte] { lancerTache(self->chercherScan(texte), chercherRecuTaxesScreen::kTache); });
  });
}

// `texte` is passed by value so that the coroutine owns its copy: the handler that called it is
// gone before the search ends, and a reference would dangle.
QCoro::Task<> ChercherRecuTaxesScreen::chercherScan(QString texte) {
  if (_recherche) co_return;
  QPointer<ChercherRecuTaxesScreen> self(this);
  // The scan is displayed exactly as read, while the search gets it without the spaces around it.
  _dernierScan = texte;
  _recherche = true;
  dessiner();
  co_await _searchRecu(texte.trimmed());
  if (!self) co_return;
  // Reached after a failed lookup too, because `_searchRecu` turns those exceptions into a
  // message; otherwise the ring would stay and `_recherche` would block any new scan.
  _recherche = false;
  dessiner();
}

// Takes the trimmed code; an empty one ends here, with neither a search nor a message.
QCoro::Task<> ChercherRecuTaxesScreen::_searchRecu(QString code) {
  if (code.isEmpty()) co_return;
  QPointer<ChercherRecuTaxesScreen> self(this);
  // Each request takes the next number, and only the latest may show its outcome: if request 4
  // answers after request 5 has started, `_generation` is 5 and the answer of 4 is dropped.
  const int demande = ++_generation;
  std::optional<Row> trouve;
  QString erreur;
  try {
    // The outcome is only noted inside the `try`. Showing it waits for the check further down, so
    // no branch opens a window for a screen already gone.
    trouve = co_await paiementTaxes::chercherRecu(_ctx, code);
    if (!trouve) erreur = QStringLiteral("Reçu introuvable");
  } catch (const paiementTaxes::RefusRecu& e) {
    // A refusal is shown in its own words, without the "Erreur: " prefix given to other failures.
    erreur = e.message();
  } catch (const std::exception& e) {
    erreur = QStringLiteral("Erreur: ") + texteErreur(e);
  }
  // `self` has to be tested first, since `_generation` is a member of the object that may have
  // been destroyed.
  if (!self || demande != _generation) co_return;
  if (trouve)
    montrerResultat(*trouve);
  else
    montrerMessageErreur(erreur);
}

void ChercherRecuTaxesScreen::montrerResultat(const Row& op) {
  QVBoxLayout* corps = nullptr;
  QDialog* f = feuillesClients::feuille(this, QStringLiteral("recuTrouve"), &corps);
  // `feuille` sets `corps` to the sheet's layout; the widget holding that layout is the parent
  // given to the labels and frames below.
  QWidget* p = corps->parentWidget();
  auto* entete = new QHBoxLayout;
  auto* coche = libelle::simple(QStringLiteral("✔"), p);
  coche->setStyleSheet(QStringLiteral("color: #2e7d32; font-size: 28px;"));
  entete->addWidget(coche);
  auto* textes = new QVBoxLayout;
  auto* trouve = libelle::simple(QStringLiteral("Reçu trouvé"), p);
  trouve->setObjectName(QStringLiteral("recuTrouveTitre"));
  trouve->setStyleSheet(QStringLiteral("color: #2e7d32; font-weight: bold; font-size: 17px;"));
  textes->addWidget(trouve);
  auto* numero =
      libelle::simple(QStringLiteral("N° ") + chercherRecuTaxesScreen::valeur(op, "iu"), p, "discret");
  numero->setObjectName(QStringLiteral("numeroRecu"));
  textes->addWidget(numero);
  entete->addLayout(textes, 1);
  corps->addLayout(entete);
  auto* regle = new QFrame(p);
  regle->setFrameShape(QFrame::HLine);
  corps->addWidget(regle);
  corps->addWidget(chercherRecuTaxesScreen::ligne(p, QStringLiteral("🏷"), QStringLiteral("Libellé"),
                                                  chercherRecuTaxesScreen::valeur(op, "libelle_taxes"),
                                                  QStringLiteral("libelleRecu")));
  // Service and taxpayer get a row only when the receipt has them; the label, date and mode rows
  // are always there and show a dash when empty.
  if (!chercherRecuTaxesScreen::valeur(op, "nom_service").isEmpty())
    corps->addWidget(chercherRecuTaxesScreen::ligne(p, QStringLiteral("▤"), QStringLiteral("Service"),
                                                    chercherRecuTaxesScreen::valeur(op, "nom_service"),
                                                    QStringLiteral("serviceRecu")));
  if (!chercherRecuTaxesScreen::valeur(op, "nom_contribuable").isEmpty())
    corps->addWidget(chercherRecuTaxesScreen::ligne(p, QStringLiteral("👤"), QStringLiteral("Contribuable"),
                                                    chercherRecuTaxesScreen::valeur(op, "nom_contribuable"),
                                                    QStringLiteral("contribuableRecu")));
  // Trimming removes the joining space when one half is missing: a time of "14:05" without a date
  // gives "14:05". With both missing the text is empty and the row shows its dash.
  corps->addWidget(
      chercherRecuTaxesScreen::ligne(p, QStringLiteral("📅"), QStringLiteral("Date"),
                                     (chercherRecuTaxesScreen::valeur(op, "date_operation") +
                                      QLatin1Char(' ') + chercherRecuTaxesScreen::valeur(op, "heure"))
                                         .trimmed(),
                                     QStringLiteral("dateRecu")));
  corps->addWidget(chercherRecuTaxesScreen::ligne(p, QStringLiteral("💳"), QStringLiteral("Mode"),
                                                  chercherRecuTaxesScreen::valeur(op, "mode_paiement"),
                                                  QStringLiteral("modeRecu")));
  auto* boite = new QFrame(p);
  boite->setObjectName(QStringLiteral("boiteMontant"));
  // The rule names the frame by its object name, so the labels inside don't take on the
  // background; renaming `boiteMontant` means changing both places.
  boite->setStyleSheet(
      QStringLiteral("QFrame#boiteMontant { background: rgba(90, 130, 220, 0.16); border-radius: 10px; }"));
  auto* lb = disposition::ligne(boite, {14, 12, 14, 12});
  lb->addWidget(libelle::simple(QStringLiteral("Montant"), boite));
  const QString montant =
      libellesTaxes::montantAffiche(op.value(QStringLiteral("montant")), op.value(QStringLiteral("devise")));
  auto* m = libelle::simple(montant, boite);
  m->setObjectName(QStringLiteral("montantRecu"));
  m->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QFont fm = m->font();
  fm.setBold(true);
  fm.setPixelSize(17);
  m->setFont(fm);
  lb->addWidget(m, 1);
  corps->addWidget(boite);
  auto* reimprimer = bouton::simple(QStringLiteral("🖨  Réimprimer le reçu"), p, "primaire",
                                    QStringLiteral("reimprimerRecu"), 46);
  corps->addWidget(reimprimer);
  QPointer<ChercherRecuTaxesScreen> self(this);
  // The receipt is copied into the handler because the click comes long after `op`, a reference to
  // the search's local result, has ceased to exist.
  connect(reimprimer, &QPushButton::clicked, f, [f, self, op] {
    // Closing comes first so that the sheet isn't left over the printing page; the push then needs
    // the screen, hence the test.
    f->close();
    if (self)
      Navigateur::de(self)->push(QStringLiteral("ImprimerRecuTaxesScreen"),
                                 {{QStringLiteral("operation"), op}});
  });
  clavier::premierFocus(f, reimprimer);
  poserVoile(f);
  feuillesClients::montrer(f, this);
}

// The title is the same for a receipt not found, a refusal or a technical error; `message` alone
// tells them apart.
void ChercherRecuTaxesScreen::montrerMessageErreur(const QString& message) {
  auto* d = new QDialog(window());
  d->setObjectName(QStringLiteral("erreurRecu"));
  d->setWindowTitle(QStringLiteral("Reçu introuvable"));
  // Nobody keeps a pointer to this dialog: it deletes itself once closed.
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setModal(true);
  d->setMinimumWidth(340);
  auto* l = disposition::colonne(d, {22, 18, 22, 16}, 12);
  auto* titre = new QHBoxLayout;
  auto* icone = libelle::simple(QStringLiteral("⛔"), d);
  icone->setStyleSheet(QStringLiteral("color: #c62828; font-size: 20px;"));
  titre->addWidget(icone);
  titre->addWidget(libelle::simple(QStringLiteral("Reçu introuvable"), d, "titre"), 1);
  l->addLayout(titre);
  auto* texte = libelle::simple(message, d);
  texte->setObjectName(QStringLiteral("messageErreur"));
  // Messages may carry a database or network text of some length; wrapping keeps the dialog from
  // stretching to fit it on one line.
  texte->setWordWrap(true);
  l->addWidget(texte);
  auto* ok = bouton::simple(QStringLiteral("OK"), d, "primaire", QStringLiteral("ok"));
  l->addWidget(ok, 0, Qt::AlignRight);
  connect(ok, &QPushButton::clicked, d, &QDialog::accept);
  clavier::premierFocus(d, ok);
  poserVoile(d);
  // `open()` returns at once, so the waiting search can finish and bring the scan button back
  // while the message is still on screen.
  d->open();
}
