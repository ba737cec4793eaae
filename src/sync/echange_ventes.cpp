/*
 * Runs the two hand exchanges of sales, sending and receiving, from the screen that asked for
 * them. The menu entries start a coroutine that asks for a period, then awaits the sales step and
 * the daily step in turn, showing a message after each. The loading layer is tracked by two
 * file-level pointers, so every screen shares the same one, and each show must be matched by a
 * hide. The screen can be destroyed during any wait, which is why the coroutines hold it through a
 * guarded pointer.
 */
#include "sync/echange_ventes.h"

#include <QDateEdit>
#include <QDebug>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/taches.h"
#include "sync/periode_dialogs.h"
#include "sync/sales_import_export_service.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/lecteur_son.h"
#include "ui/navigateur.h"
#include "ui/surcouche.h"
#include "ui/theme.h"

namespace {

// Black at 54 % over the whole screen, a white turning ring in its middle.
class CoucheChargementEchange : public QWidget {
 public:
  explicit CoucheChargementEchange(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("coucheChargement"));
    // Qt does not erase the background first: what lies below stays visible through the
    // translucent fill.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    auto* t = new QTimer(this);
    // 30 degrees every 80 ms: 12 ticks, so a full turn takes 960 ms.
    connect(t, &QTimer::timeout, this, [this] {
      _angle = (_angle + 30) % 360;
      update();
    });
    t->start(80);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0, 0, 0, 138));
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    const QRectF anneau(width() / 2.0 - 18, height() / 2.0 - 18, 36, 36);
    // Qt counts arcs in sixteenths of a degree, counter-clockwise. The negated angle makes the
    // ring turn clockwise, and a span of 270 leaves a quarter open so that the turning shows.
    p.drawArc(anneau, -_angle * 16, 270 * 16);
  }

 private:
  int _angle = 0;
};

// The layer belongs to a window: if that window is destroyed, this pointer becomes null by itself
// and a later show works again.
QPointer<QWidget> coucheEchange;
// Not cleared when the layer goes, so it may name the host of an earlier layer: ask it whether it
// holds the current one before using it.
QPointer<Surcouche> surcoucheEchange;

// A toast is shown even when the screen is gone, without a parent window. The message bar needs
// the screen, so without one that outcome is dropped.
void montrerIssueEchange(QWidget* contexte, const IssueEchange& issue) {
  if (issue.toast) {
    Avis::attention(issue.message, 2000, contexte ? contexte->window() : nullptr);
    return;
  }
  if (!contexte) return;
  BarreMessage::montrer(contexte, issue.message, 4000,
                        issue.succes ? theme::couleurs().fondSucces : theme::couleurs().fondErreur);
}

// Both fields start at today, so confirming at once gives a period of one day.
QDateEdit* champJourEchange(QWidget* parent, const QString& nom) {
  auto* e = new QDateEdit(horloge::maintenant().date(), parent);
  e->setObjectName(nom);
  e->setCalendarPopup(true);
  e->setDisplayFormat(formatsDate::kJourStocke);
  e->setDateRange(QDate(2020, 1, 1), QDate(3100, 1, 1));
  e->setMinimumHeight(36);
  return e;
}
}  // namespace

void EchangeVentes::_showLoadingOverlay(QWidget* contexte) {
  if (coucheEchange || !contexte) return;
  QWidget* fenetre = contexte->window();
  auto* c = new CoucheChargementEchange(fenetre);
  coucheEchange = c;
  // The overlay host is used only when it covers this very window; otherwise the layer is placed
  // by hand as a plain child, sized once and raised above its siblings.
  if (Surcouche* s = Surcouche::pour(Navigateur::de(contexte)); s && s->hote() == fenetre) {
    surcoucheEchange = s;
    s->inserer(c, Surcouche::Place::Plein);
    return;
  }
  c->setGeometry(fenetre->rect());
  c->show();
  c->raise();
}

void EchangeVentes::_hideLoadingOverlay() {
  if (!coucheEchange) return;
  QWidget* c = coucheEchange;
  // Cleared before the removal: the coroutines show the next layer right after hiding this one,
  // and that call would do nothing if the old layer were still recorded.
  coucheEchange = nullptr;
  if (surcoucheEchange && surcoucheEchange->contient(c)) {
    surcoucheEchange->retirer(c);
    return;
  }
  // deleteLater acts only once control is back in the event loop, so the layer is hidden now.
  c->hide();
  c->deleteLater();
}

void EchangeVentes::_setLoadingState(QWidget* contexte, bool actif) {
  if (actif)
    _showLoadingOverlay(contexte);
  else
    _hideLoadingOverlay();
}

QWidget* EchangeVentes::couche() { return coucheEchange; }

// A sound that fails is logged and goes no further; otherwise the exception would end the exchange
// before its second step.
void EchangeVentes::jouerSonClic() {
  try {
    LecteurSon::instance().jouer(sons::kSynchro);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur son : ") + texteErreur(e);
  }
}

QCoro::Task<std::optional<std::pair<QString, QString>>> EchangeVentes::_showDateRangeDialog(QWidget* contexte,
                                                                                            QString titre) {
  auto* d = new QDialog(contexte ? contexte->window() : nullptr);
  d->setObjectName(QStringLiteral("periodeEchange"));
  d->setWindowTitle(titre);
  d->setMinimumWidth(380);
  auto* l = disposition::colonne(d, {20, 18, 20, 14}, 12);
  auto* t = new QLabel(titre, d);
  t->setProperty("role", "titre");
  l->addWidget(t);
  auto* form = new QFormLayout;
  QDateEdit* debut = champJourEchange(d, QStringLiteral("dateDebut"));
  QDateEdit* fin = champJourEchange(d, QStringLiteral("dateFin"));
  form->addRow(QStringLiteral("Date de début"), debut);
  form->addRow(QStringLiteral("Date de fin"), fin);
  l->addLayout(form);
  auto* rangee = new QHBoxLayout;
  rangee->addStretch();
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annuler"));
  auto* confirmer = bouton::simple(QStringLiteral("Confirmer"), d, "primaire", QStringLiteral("confirmer"));
  rangee->addWidget(annuler);
  rangee->addWidget(confirmer);
  l->addLayout(rangee);
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  QObject::connect(confirmer, &QPushButton::clicked, d, &QDialog::accept);
  clavier::actionPrincipale(d, confirmer);
  clavier::retour(d);
  clavier::premierFocus(d, confirmer);
  // The dialog goes with its parent window, which may close during the wait; the fields are then
  // gone and the answer is the same as a cancel.
  QPointer<QDateEdit> champDebut(debut), champFin(fin);
  const int code = co_await attendreDialogueSync(d);
  if (code != QDialog::Accepted || !champDebut || !champFin) co_return std::nullopt;
  // Days leave as text in the stored format: 1 March 2025 gives "2025-03-01".
  co_return std::make_pair(champDebut->date().toString(formatsDate::kJourStocke),
                           champFin->date().toString(formatsDate::kJourStocke));
}

QCoro::Task<> EchangeVentes::envoyer(QWidget* contexte) {
  QPointer<QWidget> ecran(contexte);
  const auto periode =
      co_await _showDateRangeDialog(contexte, QStringLiteral("Exporter les ventes - recettes"));
  // Nothing has been sent or covered yet, so a cancelled period or a closed screen simply ends
  // here.
  if (!periode || !ecran) co_return;
  _showLoadingOverlay(ecran);
  const IssueEchange ventes = co_await SalesImportExportService::envoiVentes(periode->first, periode->second);
  // The sound marks sales that were sent; the daily step follows whether they succeeded or not.
  if (ventes.succes) jouerSonClic();
  montrerIssueEchange(ecran, ventes);
  // Each step takes the layer down; the second puts up its own.
  _hideLoadingOverlay();
  _showLoadingOverlay(ecran);
  const IssueEchange journaliers =
      co_await SalesImportExportService::envoiJournaliers(periode->first, periode->second);
  montrerIssueEchange(ecran, journaliers);
  _hideLoadingOverlay();
}

// Same order as envoyer, without the sound. If the screen closes between the steps, the second
// still runs, with no layer.
QCoro::Task<> EchangeVentes::recevoir(QWidget* contexte) {
  QPointer<QWidget> ecran(contexte);
  const auto periode =
      co_await _showDateRangeDialog(contexte, QStringLiteral("Importer les ventes - recettes"));
  if (!periode || !ecran) co_return;
  _showLoadingOverlay(ecran);
  const IssueEchange ventes =
      co_await SalesImportExportService::recevoirVentes(periode->first, periode->second);
  montrerIssueEchange(ecran, ventes);
  _hideLoadingOverlay();
  _showLoadingOverlay(ecran);
  const IssueEchange journaliers =
      co_await SalesImportExportService::recevoirJournaliers(periode->first, periode->second);
  montrerIssueEchange(ecran, journaliers);
  _hideLoadingOverlay();
}

void EchangeVentes::envoiVentesEtJournaliers(QWidget* contexte) {
  lancerTache(envoyer(contexte), QStringLiteral("Exporter les ventes"));
}

void EchangeVentes::recevoirVentesEtJournaliers(QWidget* contexte) {
  lancerTache(recevoir(contexte), QStringLiteral("Importer les ventes"));
}
