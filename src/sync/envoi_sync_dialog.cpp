/*
 * Shows a send pass of AutoSyncService table by table, and draws a small pulsing dot. The dialog
 * stores no results: each status change goes through surStatut, which updates two flags, then
 * redessiner reads the whole status again and repaints every line. The lines are built once, from
 * the sector's table registry, and matched to the engine's results by label. An outcome is worked
 * out from its text by classer, and that one value decides the icon, the colour and whether a
 * retry is offered. The dialog is finished when a pass it saw has stopped, or when none began in
 * time.
 */
#include "sync/envoi_sync_dialog.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/horloge.h"
#include "core/minuterie.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "sync/auto_sync_service.h"
#include "ui/anneau.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace {
// How long the dialog waits for a pass to begin before it counts as finished.
constexpr int kAttentePasseMs = 4000;
constexpr int kIcone = 16;
const QColor kBleuGris{0x54, 0x6E, 0x7A};

// Text cut with an ellipsis to the width it is given, on one line.
class LabelCoupeEnvoi : public QLabel {
 public:
  using QLabel::QLabel;
  // The text is kept apart from QLabel's own, which would be painted uncut; the tooltip gives it
  // whole when the line shows an ellipsis.
  void setTexteComplet(const QString& t) {
    _complet = t;
    setToolTip(t);
    update();
  }
  QString texteComplet() const { return _complet; }
  // Painted in the outcome's colour, as the icon beside it.
  void setCouleur(const QColor& c) {
    _couleur = c;
    update();
  }
  // The small minimum width lets the layout squeeze a long message instead of widening the line
  // beyond the dialog.
  QSize minimumSizeHint() const override { return {20, QLabel::minimumSizeHint().height()}; }
  QSize sizeHint() const override {
    return {fontMetrics().horizontalAdvance(_complet) + 2, QLabel::sizeHint().height()};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(_couleur);
    // Cut at each paint to the current width, so a resize needs no other work.
    p.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter,
               fontMetrics().elidedText(_complet, Qt::ElideRight, width()));
  }

 private:
  QString _complet;
  QColor _couleur;
};

// A rejection takes the warning colour and a failure the error colour: their icons have the same
// shape, so only the colour tells them apart.
QColor couleurIssueEnvoi(SyncEnvoiProgressDialog::Issue issue) {
  using I = SyncEnvoiProgressDialog::Issue;
  const theme::Couleurs& c = theme::couleurs();
  switch (issue) {
    case I::Aucune:
      return c.discret;
    case I::Annule:
      return theme::estSombre() ? QColor(0x90, 0xA4, 0xAE) : kBleuGris;
    case I::Erreur:
      return c.erreur;
    case I::Rejet:
      return c.attention;
    case I::AJour:
    case I::Envoye:
      return c.succes;
  }
  // Reached only by a value outside the enumeration.
  return c.discret;
}

// The outcome icons, drawn in a 16-point box.
QPixmap iconeIssueEnvoi(SyncEnvoiProgressDialog::Issue issue, qreal ratio) {
  using I = SyncEnvoiProgressDialog::Issue;
  // The pixmap has the screen's real pixels while drawing stays in 16-point coordinates: at a
  // ratio of 2 it is 32 by 32 pixels and the figures below hold unchanged.
  QPixmap px(QSize(kIcone, kIcone) * ratio);
  px.setDevicePixelRatio(ratio);
  // A new pixmap has undefined content, so it must be cleared before drawing.
  px.fill(Qt::transparent);
  QPainter p(&px);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor c = couleurIssueEnvoi(issue);
  const QRectF cercle(1.5, 1.5, 13, 13);
  QPen trait(c, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  switch (issue) {
    case I::Aucune: {  // hourglass
      p.setPen(trait);
      p.drawLine(QPointF(4, 2), QPointF(12, 2));
      p.drawLine(QPointF(4, 14), QPointF(12, 14));
      QPainterPath s;
      s.moveTo(5, 2);
      s.lineTo(11, 8);
      s.lineTo(5, 14);
      s.moveTo(11, 2);
      s.lineTo(5, 8);
      s.lineTo(11, 14);
      p.drawPath(s);
      break;
    }
    case I::Annule:
      p.setPen(trait);
      p.drawEllipse(cercle);
      p.drawLine(QPointF(4, 12), QPointF(12, 4));
      break;
    case I::Erreur:
    case I::Rejet:
      p.setPen(Qt::NoPen);
      p.setBrush(c);
      p.drawEllipse(cercle);
      p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(8, 4.5), QPointF(8, 9));
      // A point drawn with a round cap 1.8 wide gives the dot of the exclamation mark.
      p.drawPoint(QPointF(8, 11.5));
      break;
    // Already up to date is an outlined disc with a tick; something sent is the same tick in white
    // on a filled disc.
    case I::AJour:
      p.setPen(trait);
      p.drawEllipse(cercle);
      p.drawPolyline(QPolygonF({QPointF(5, 8.2), QPointF(7.2, 10.4), QPointF(11.2, 5.8)}));
      break;
    case I::Envoye:
      p.setPen(Qt::NoPen);
      p.setBrush(c);
      p.drawEllipse(cercle);
      p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPolyline(QPolygonF({QPointF(5, 8.2), QPointF(7.2, 10.4), QPointF(11.2, 5.8)}));
      break;
  }
  return px;
}

QIcon iconeRelanceEnvoi() {
  QPixmap px(QSize(kIcone, kIcone) * 2);
  px.setDevicePixelRatio(2);
  px.fill(Qt::transparent);
  QPainter p(&px);
  p.setRenderHint(QPainter::Antialiasing);
  // The brand blue is too dark on the dark background: its lighter form there.
  const QColor c = theme::estSombre() ? theme::accent() : theme::kBleuMarque;
  p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap));
  // The arc starts at 60 degrees and runs 290 counter-clockwise to 350, leaving a gap of 70 on the
  // right. The triangle below sits on its starting end, at the upper right.
  p.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 290 * 16);
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawPolygon(QPolygonF({QPointF(9.5, 0.8), QPointF(13.8, 3.2), QPointF(9.6, 5.8)}));
  return QIcon(px);
}
}  // namespace

// The order of the tests matters: "Erreur : lot rejeté" is an error because the prefix is tested
// before the word. "3 rejetés" is a rejection, and a text that fits no test, such as "12 envoyés",
// counts as sent. No text at all means the table has no result yet. The tests are case-sensitive
// and follow the wording of the engine's summaries, so a change of wording there must be made here
// too.
SyncEnvoiProgressDialog::Issue SyncEnvoiProgressDialog::classer(const std::optional<QString>& texte) {
  if (!texte) return Issue::Aucune;
  if (*texte == QStringLiteral("Annulé")) return Issue::Annule;
  if (texte->startsWith(QLatin1String("Erreur"))) return Issue::Erreur;
  if (texte->contains(QStringLiteral("rejeté"))) return Issue::Rejet;
  if (*texte == QStringLiteral("À jour")) return Issue::AJour;
  return Issue::Envoye;
}

// Only outcomes that may have left rows unsent; a table without a result offers nothing.
bool SyncEnvoiProgressDialog::offreRelance(Issue issue) {
  return issue == Issue::Annule || issue == Issue::Erreur || issue == Issue::Rejet;
}

SyncEnvoiProgressDialog::SyncEnvoiProgressDialog(std::function<QCoro::Task<>()> lanceur, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("SyncEnvoiProgressDialog"));
  setWindowTitle(QStringLiteral("Envoi des données en ligne"));
  setModal(true);
  setFixedWidth(380);
  auto* l = disposition::colonne(this, {20, 18, 20, 14}, 10);
  auto* titre = libelle::simple(QStringLiteral("Envoi des données en ligne"), this, "titre");
  l->addWidget(titre);
  _barre = new QProgressBar(this);
  _barre->setObjectName(QStringLiteral("barre"));
  _barre->setTextVisible(false);
  _barre->setFixedHeight(8);
  l->addWidget(_barre);
  _legende = new QLabel(this);
  _legende->setObjectName(QStringLiteral("legende"));
  QFont f = _legende->font();
  f.setPointSizeF(12.5);
  f.setWeight(QFont::DemiBold);
  _legende->setFont(f);
  l->addWidget(_legende);

  auto* defile = defilement::zone(this);
  defile->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  defile->setMinimumHeight(220);
  defile->setMaximumHeight(420);
  auto* contenu = surface::fond(defile, "transparent");
  _zoneLignes = disposition::colonne(contenu, {0, 0, 4, 0}, 6);
  // This stretch stays the last item and keeps the lines packed at the top; construireLignes
  // inserts in front of it.
  _zoneLignes->addStretch();
  defile->setWidget(contenu);
  l->addWidget(defile, 1);

  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  _annuler = bouton::simple(QStringLiteral("Annuler"), this, "danger", QStringLiteral("boutonAnnuler"));
  // Cancelling asks the engine to stop and closes without waiting for it. The Réduire button below
  // closes in the same way but leaves the pass running.
  connect(_annuler, &QPushButton::clicked, this, [this] {
    AutoSyncService::instance().demanderArret();
    reject();
  });
  _reduire = bouton::simple(QStringLiteral("Réduire"), this, "secondaire", QStringLiteral("boutonReduire"));
  connect(_reduire, &QPushButton::clicked, this, &QDialog::reject);
  _fermer = bouton::simple(QStringLiteral("Fermer"), this, "primaire", QStringLiteral("boutonFermer"));
  connect(_fermer, &QPushButton::clicked, this, &QDialog::accept);
  boutons->addWidget(_annuler);
  boutons->addWidget(_reduire);
  boutons->addWidget(_fermer);
  l->addLayout(boutons);
  clavier::premierFocus(this, _reduire);

  auto& moteur = AutoSyncService::instance();
  // Connected before the launch further down, so that a pass which starts, or even ends, during
  // that call is still noticed.
  connect(&moteur, &AutoSyncService::statusChange, this, [this] { surStatut(); });
  // A pass already running when the dialog opens is the one it follows.
  if (moteur.status().running) _passeVue = true;
  // Read once: the lines keep to the sector in force when the dialog opened.
  _tables = registreSync::pourSecteur(PreferencesStore::instance().texte(QStringLiteral("secteur")));
  construireLignes();
  redessiner();

  // Without a launcher the dialog starts a forced pass of its own that ignores the mode. This
  // happens in the constructor, so sending begins before anyone waits on the dialog.
  lancerTache(lanceur ? lanceur() : moteur.syncNow({.force = true, .ignoreMode = true}),
              QStringLiteral("[AutoSync] envoi manuel"));
  // A launcher that ends without any pass (engine busy, nothing to do) must not leave the dialog waiting.
  auto* attente = new Minuterie(this);
  connect(attente, &Minuterie::ecoulee, this, [this] {
    // Once a pass has been seen, its end alone finishes the dialog, however long it takes.
    if (_passeVue || _fini) return;
    _fini = true;
    redessiner();
  });
  attente->demarrer(horloge::delaiMs(kAttentePasseMs));
}

// _passeVue is a latch: an idle status before the pass starts does not count as its end. Idle,
// running, idle finishes at the third signal, not the first. Nothing here clears either flag, so a
// table relaunched later from its line leaves the dialog in its finished state.
void SyncEnvoiProgressDialog::surStatut() {
  const bool running = AutoSyncService::instance().status().running;
  if (running) _passeVue = true;
  if (_passeVue && !running) _fini = true;
  redessiner();
}

void SyncEnvoiProgressDialog::construireLignes() {
  QFont nomFont = font();
  nomFont.setPointSizeF(12.5);
  QFont issueFont = font();
  issueFont.setPointSizeF(11.5);
  for (const FicheSync& entree : _tables) {
    Ligne li;
    li.entree = entree;
    // Created without a parent: inserting it in the layout at the end of the loop hands it to the
    // scrolled content, which then owns it.
    li.widget = new QWidget;
    li.widget->setObjectName(QStringLiteral("ligne_") + entree.table);
    auto* h = disposition::ligne(li.widget, {}, 8);
    li.icone = new QLabel(li.widget);
    li.icone->setObjectName(QStringLiteral("icone"));
    li.icone->setFixedSize(kIcone, kIcone);
    // The ring and the icon are neighbours of the same size and redessiner shows one of them at a
    // time, so the name beside them does not move.
    li.anneau = new Anneau(kIcone, li.widget);
    li.anneau->setObjectName(QStringLiteral("anneau"));
    li.anneau->setEpaisseur(2);
    li.anneau->hide();
    auto* nom = new QLabel(entree.label, li.widget);
    nom->setObjectName(QStringLiteral("nom"));
    nom->setFont(nomFont);
    // Keeps Qt from reading a label that looks like markup as rich text.
    nom->setTextFormat(Qt::PlainText);
    auto* issue = new LabelCoupeEnvoi(li.widget);
    issue->setObjectName(QStringLiteral("issue"));
    issue->setFont(issueFont);
    issue->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    li.issue = issue;
    li.relance = new QToolButton(li.widget);
    li.relance->setObjectName(QStringLiteral("relance"));
    li.relance->setIcon(iconeRelanceEnvoi());
    li.relance->setIconSize(QSize(kIcone, kIcone));
    li.relance->setAutoRaise(true);
    li.relance->setToolTip(QStringLiteral("Relancer"));
    li.relance->hide();
    // The entry is captured by value, so the button keeps its own copy whatever becomes of the
    // list.
    connect(li.relance, &QToolButton::clicked, this, [entree] {
      lancerTache(AutoSyncService::instance().relancerTable(entree), QStringLiteral("[AutoSync] relance"));
    });
    h->addWidget(li.icone);
    h->addWidget(li.anneau);
    h->addWidget(nom, 1);
    h->addWidget(issue, 1);
    h->addWidget(li.relance);
    // In front of the final stretch: with three lines in place the count is 4 and the new one goes
    // to index 3, after them.
    _zoneLignes->insertWidget(_zoneLignes->count() - 1, li.widget);
    _lignes << li;
  }
}

// Safe to call at any time after the lines exist, since it derives everything from the status and
// the two flags and keeps nothing between calls.
void SyncEnvoiProgressDialog::redessiner() {
  const SyncStatus& s = AutoSyncService::instance().status();
  const int faits = int(s.resumeParTable.size());
  const int total = int(_tables.size());
  if (_fini) {
    // A finished dialog fills the bar even when fewer tables reported, as after a cancel; the
    // caption keeps the true count, for example "Terminé (3/12 étapes)".
    _barre->setRange(0, 1);
    _barre->setValue(1);
  } else if (total > 0) {
    _barre->setRange(0, total);
    // The summary may hold more entries than this sector has lines, and QProgressBar ignores a
    // value above its maximum.
    _barre->setValue(std::min(faits, total));
  } else {
    // A range of 0 to 0 is Qt's busy bar, used when there is no table to count.
    _barre->setRange(0, 0);
  }
  if (_fini)
    _legende->setText(QStringLiteral("Terminé (%1/%2 étapes)").arg(faits).arg(total));
  else if (!s.tableEnCours)
    _legende->setText(QStringLiteral("Préparation…"));
  else
    _legende->setText(QStringLiteral("En cours : %1  (%2/%3)").arg(*s.tableEnCours).arg(faits).arg(total));

  const qreal ratio = devicePixelRatioF();
  for (Ligne& li : _lignes) {
    // Results are keyed by label, not by table name: a label that differs from the engine's would
    // leave its line on the hourglass.
    const auto it = s.resumeParTable.constFind(li.entree.label);
    const std::optional<QString> texte =
        it == s.resumeParTable.cend() ? std::nullopt : std::optional<QString>(*it);
    const Issue issue = classer(texte);
    // An empty tableEnCours equals no label, so no ring turns between tables.
    const bool enCours = s.running && s.tableEnCours == li.entree.label;
    li.anneau->setVisible(enCours);
    li.icone->setVisible(!enCours);
    // Drawn again each time, so that the icon follows the current theme and the pixel ratio of the
    // screen.
    li.icone->setPixmap(iconeIssueEnvoi(issue, ratio));
    li.icone->setProperty("issue", int(issue));
    // The cast holds because construireLignes puts a LabelCoupeEnvoi in every line.
    auto* etiquette = static_cast<LabelCoupeEnvoi*>(li.issue);
    etiquette->setTexteComplet(texte.value_or(QString()));
    etiquette->setVisible(texte.has_value());
    etiquette->setCouleur(couleurIssueEnvoi(issue));
    // Retry waits for the end of the pass, and hides again while a relaunched table is running.
    li.relance->setVisible(_fini && !s.running && offreRelance(issue));
  }
  _fermer->setVisible(_fini);
  _annuler->setVisible(!_fini);
  _reduire->setVisible(!_fini);
  // The focus moves along with the visible buttons: it must not stay on one that has just been
  // hidden.
  clavier::premierFocus(this, _fini ? _fermer : _reduire);
}

QCoro::Task<> montrerDialogueEnvoiSync(QWidget* contexte, std::function<QCoro::Task<>()> lanceur) {
  // A guarded pointer, because the dialog may be destroyed with its parent window during the wait.
  QPointer<SyncEnvoiProgressDialog> d =
      new SyncEnvoiProgressDialog(std::move(lanceur), contexte ? contexte->window() : nullptr);
  co_await dialogueDate::attendre(d);
}

PulseDot::PulseDot(QWidget* parent) : QWidget(parent), _animation(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("PulseDot"));
  setFixedSize(8, 8);
  // Opacity climbs from 0.3 to 1 in one second and returns in the next, a cycle of two seconds;
  // halfway up it is 0.65.
  _animation->setStartValue(0.3);
  _animation->setEndValue(1.0);
  _animation->setDuration(1000);
  _animation->setEasingCurve(QEasingCurve::InOutCubic);
  connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    _opacite = v.toReal();
    update();
  });
  // Back and forth for as long as it runs.
  connect(_animation, &QVariantAnimation::finished, this, [this] {
    // Reversing the direction at each end avoids the jump from full to faint that a plain loop
    // would show.
    _animation->setDirection(_animation->direction() == QAbstractAnimation::Forward
                                 ? QAbstractAnimation::Backward
                                 : QAbstractAnimation::Forward);
    _animation->start();
  });
}

bool PulseDot::anime() const { return _animation->state() == QAbstractAnimation::Running; }

void PulseDot::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(_opacite);
  p.setPen(Qt::NoPen);
  p.setBrush(theme::couleurs().succes);
  p.drawEllipse(QRectF(0, 0, 8, 8));
}

void PulseDot::showEvent(QShowEvent*) {
  if (!anime()) _animation->start();
}

// A stop before the end does not emit finished, so the handler that restarts the pulse stays quiet
// and a hidden dot costs no repaints until showEvent.
void PulseDot::hideEvent(QHideEvent*) { _animation->stop(); }
