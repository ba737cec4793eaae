/*
 * Shows the engine's import progress as a draggable pill on its parent window. Each
 * importProgressChange reaches _onProgress, which starts or stops the one-second timer, places the
 * pill and shows or hides it; tic then refreshes the elapsed time between two changes. The
 * progress itself is read again from AutoSyncService at each use, so only the start time, the
 * elapsed seconds and the dragged position are kept here.
 */
#include "sync/import_progress_banner.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/horloge.h"
#include "core/minuterie.h"
#include "sync/auto_sync_service.h"
#include "ui/theme.h"

namespace {
const QColor kVertBanniere{0x16, 0xA3, 0x4A};

// An ended import counts as complete by the wording of its message alone. Any other ending turns
// the pill orange with a warning sign and shows the message as it came, so these two texts must
// match the engine's.
bool importCompletBanniere(const QString& message) {
  return message.startsWith(QStringLiteral("Toutes vos données")) ||
         message == QStringLiteral("Import terminé.");
}

QString deuxChiffresBanniere(qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }
}  // namespace

ImportProgressBanner::ImportProgressBanner(QWidget* fenetre) : QWidget(fenetre) {
  setObjectName(QStringLiteral("import_banniere"));
  setFixedSize(kLargeur, kHauteur);
  setCursor(Qt::OpenHandCursor);
  _minuteur = new Minuterie(this);
  _minuteur->setRepetee(true);
  connect(_minuteur, &Minuterie::ecoulee, this, &ImportProgressBanner::tic);
  if (fenetre) fenetre->installEventFilter(this);
  connect(&AutoSyncService::instance(), &AutoSyncService::importProgressChange, this,
          &ImportProgressBanner::_onProgress);
  _onProgress();
}

ImportProgressBanner::~ImportProgressBanner() { _minuteur->arreter(); }

// Months are 30 days and years 12 such months, so 31104000 seconds. 65 gives "1min 05s", 3725
// gives "1h 02min 05s", 35 days give "1 mois 5j" and 400 days give "1 an 1 mois" (13 months less
// 12).
QString ImportProgressBanner::_formatChrono(qint64 s) {
  if (s < 60) return QString::number(s) + QStringLiteral("s");
  if (s < 3600)
    return QString::number(s / 60) + QStringLiteral("min ") + deuxChiffresBanniere(s % 60) +
           QStringLiteral("s");
  if (s < 86400)
    return QString::number(s / 3600) + QStringLiteral("h ") + deuxChiffresBanniere((s % 3600) / 60) +
           QStringLiteral("min ") + deuxChiffresBanniere(s % 60) + QStringLiteral("s");
  const qint64 d = s / 86400;
  if (d < 30)
    return QString::number(d) + QStringLiteral("j ") + QString::number((s % 86400) / 3600) +
           QStringLiteral("h ") + QString::number((s % 3600) / 60) + QStringLiteral("min");
  const qint64 m = s / 2592000;
  if (m <= 11)
    return QString::number(m) + QStringLiteral(" mois ") + QString::number(d - 30 * m) + QStringLiteral("j");
  const qint64 y = s / 31104000;
  return QString::number(y) + QStringLiteral(" an") + (y >= 2 ? QStringLiteral("s") : QString()) +
         QLatin1Char(' ') + QString::number(m - 12 * y) + QStringLiteral(" mois");
}

QString ImportProgressBanner::texte() const {
  const std::optional<ImportProgress>& v = AutoSyncService::instance().importProgress();
  if (!v) return {};
  if (v->termine) {
    if (importCompletBanniere(v->message))
      return QStringLiteral("Données à jour · ") + _formatChrono(_ecoule);
    return v->message;
  }
  QString t = QStringLiteral("Import %1/%2 · ").arg(v->fait).arg(v->total) + _formatChrono(_ecoule);
  if (!v->message.isEmpty()) t += QStringLiteral(" · ") + v->message;
  return t;
}

// Undragged, an 800 x 600 window without insets puts the pill at x = (800 - 230) / 2 = 285 and y =
// 600 - 30 - 14 = 556. The result keeps 4 pixels from the edges; in a window too small for the
// pill the left and top margins win, as the outer max comes last.
QPoint ImportProgressBanner::position(const std::optional<QPoint>& glisse, const QSize& f, int hautInset,
                                      int basInset) {
  int x = glisse ? glisse->x() : (f.width() - kLargeur) / 2;
  x = std::max(4, std::min(x, std::max(4, f.width() - kLargeur - 4)));
  int y = glisse ? glisse->y() : f.height() - kHauteur - basInset - 14;
  y = std::max(hautInset + 4, std::min(y, f.height() - kHauteur - 4));
  return {x, y};
}

void ImportProgressBanner::placer() {
  if (!parentWidget()) return;
  move(position(_glisse, parentWidget()->size()));
  raise();
}

// Each move starts from the clamped position, not from the raw _glisse: pushing past an edge does
// not pile up, and the pill follows as soon as the pointer turns back.
void ImportProgressBanner::glisser(const QPoint& mouvement) {
  if (!parentWidget()) return;
  _glisse = position(_glisse, parentWidget()->size()) + mouvement;
  placer();
  update();
}

void ImportProgressBanner::_onProgress() {
  const std::optional<ImportProgress>& v = AutoSyncService::instance().importProgress();
  // No progress at all forgets the start, so the next import counts from zero. An ended one merely
  // stops the timer and keeps _ecoule for the final text.
  if (!v) {
    _minuteur->arreter();
    _debut.reset();
    _ecoule = 0;
    hide();
    return;
  }
  if (v->termine) {
    _minuteur->arreter();
  } else {
    if (!_debut) _debut = horloge::maintenant();
    if (!_minuteur->active()) _minuteur->demarrer(horloge::delaiMs(1000));
  }
  placer();
  show();
  update();
}

void ImportProgressBanner::tic() {
  if (!isVisible() || !_debut) return;
  // A clock set back during the import would give a negative count, hence the floor at zero.
  _ecoule = std::max<qint64>(0, _debut->secsTo(horloge::maintenant()));
  update();
}

void ImportProgressBanner::paintEvent(QPaintEvent*) {
  const std::optional<ImportProgress>& v = AutoSyncService::instance().importProgress();
  if (!v) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool fini = v->termine;
  const bool complet = fini && importCompletBanniere(v->message);
  QColor fond = !fini ? theme::kBleuMarque : complet ? kVertBanniere : theme::kOrangeAvertissement;
  fond.setAlphaF(0.94);
  const QRectF pilule = QRectF(rect()).adjusted(1, 1, -1, -2);
  QColor ombre(0, 0, 0, 40);
  p.setPen(Qt::NoPen);
  p.setBrush(ombre);
  p.drawRoundedRect(pilule.translated(0, 1.5), pilule.height() / 2, pilule.height() / 2);
  p.setBrush(fond);
  p.drawRoundedRect(pilule, pilule.height() / 2, pilule.height() / 2);

  p.setPen(Qt::white);
  int gauche = 12;
  if (!fini) {
    QPen stylo(Qt::white, 2);
    stylo.setCapStyle(Qt::RoundCap);
    p.setPen(stylo);
    // The angle comes from the clock, not from a counter: 12 positions of 30 degrees, 80 ms each.
    // Qt counts arcs in sixteenths of a degree, anticlockwise, hence the 16 and the minus sign.
    const int angle = int((horloge::epochMs() / 80) % 12) * 30;
    p.drawArc(QRect(gauche, 9, 12, 12), -angle * 16, 270 * 16);
    p.setPen(Qt::white);
  } else {
    p.drawText(QRect(gauche, 0, 14, height()), Qt::AlignCenter,
               complet ? QStringLiteral("✔") : QStringLiteral("⚠"));
  }
  gauche += 18;
  const int droite = fini ? 12 : 24;
  QFont f = font();
  f.setPointSizeF(f.pointSizeF() * 0.9);
  p.setFont(f);
  const QRect zone(gauche, 0, width() - gauche - droite, height());
  p.drawText(zone, Qt::AlignVCenter | Qt::AlignLeft,
             p.fontMetrics().elidedText(texte(), Qt::ElideRight, zone.width()));
  if (!fini) p.drawText(QRect(width() - 22, 0, 14, height()), Qt::AlignCenter, QStringLiteral("⠿"));
}

// Global coordinates, because the pill moves under the pointer and local ones would shift with it.
void ImportProgressBanner::mousePressEvent(QMouseEvent* e) { _dernier = e->globalPosition().toPoint(); }

void ImportProgressBanner::mouseMoveEvent(QMouseEvent* e) {
  const QPoint ici = e->globalPosition().toPoint();
  glisser(ici - _dernier);
  _dernier = ici;
}

bool ImportProgressBanner::eventFilter(QObject* o, QEvent* e) {
  if (o == parentWidget() && e->type() == QEvent::Resize) placer();
  return QWidget::eventFilter(o, e);
}
