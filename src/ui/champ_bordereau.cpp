/*
 * Builds a label, a line edit and an optional line of help, and shows them according to the
 * payment mode the form passes to setMode. The mode is what decides: pertinent() tests it, and
 * both the visibility and numero() follow that answer. Text stays in the line edit while hidden,
 * so returning to a mode that applies brings it back.
 */
#include "ui/champ_bordereau.h"

#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QVBoxLayout>

#include "core/bordereau.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/theme.h"

const QString ChampBordereau::kLibelle = QStringLiteral("N° de bordereau (facultatif)");
const QString ChampBordereau::kAide = QStringLiteral("Référence du versement, du chèque ou du reçu");

namespace {
// A ticket: a rounded card with a notch on each side and a dashed tear line.
QIcon iconeTicketBordereau(const QColor& couleur) {
  const int cote = 48;  // drawn large and scaled down by the icon, for smooth edges
  QPixmap image(cote, cote);
  // A new pixmap holds undefined pixels, so it is cleared before anything is drawn.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath carte;
  carte.addRoundedRect(QRectF(4, 11, 40, 26), 4, 4);
  QPainterPath encoches;
  encoches.addEllipse(QPointF(4, 24), 5, 5);
  encoches.addEllipse(QPointF(44, 24), 5, 5);
  p.setPen(QPen(couleur, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(carte.subtracted(encoches));
  p.setPen(QPen(couleur, 3, Qt::SolidLine, Qt::RoundCap));
  // Three dashes, each 3 long, starting at y = 16, 23 and 30, inside the card that spans 11 to 37.
  for (int y = 16; y <= 30; y += 7) p.drawLine(QPointF(31, y), QPointF(31, y + 3));
  // Painting ends before the pixmap is copied into the icon.
  p.end();
  return QIcon(image);
}
}  // namespace

ChampBordereau::ChampBordereau(bool dense, bool afficherAide, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("champBordereau"));
  auto* colonne = disposition::colonne(this, {0, 10, 0, 0}, dense ? 2 : 4);

  _libelle = libelle::simple(kLibelle, this);
  QPalette pLibelle = _libelle->palette();
  pLibelle.setColor(QPalette::WindowText, theme::texteDiscret());
  _libelle->setPalette(pLibelle);
  colonne->addWidget(_libelle);

  _champ = new QLineEdit(this);
  _champ->setObjectName(QStringLiteral("numeroBordereau"));
  _champ->setMaxLength(Bordereau::kLongueurMax);
  // Asks the on-screen keyboard for capitals; what is typed stays as typed.
  _champ->setInputMethodHints(Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText);
  _champ->addAction(iconeTicketBordereau(theme::texteDiscret()), QLineEdit::LeadingPosition);
  _champ->setAccessibleName(kLibelle);
  _champ->setMinimumHeight(dense ? 32 : 40);
  colonne->addWidget(_champ);

  // Without the help line _aide stays null, its default.
  if (afficherAide) {
    _aide = libelle::simple(kAide, this, {}, QStringLiteral("aideBordereau"));
    QFont petite = _aide->font();
    petite.setPointSizeF(petite.pointSizeF() * 0.85);
    _aide->setFont(petite);
    _aide->setPalette(pLibelle);
    _aide->setContentsMargins(10, 0, 0, 0);
    colonne->addWidget(_aide);
  }
  // This explicit hide outlasts the parent being shown: the field waits for setMode to show it.
  setVisible(false);
}

void ChampBordereau::setMode(const QString& mode) {
  _mode = mode;
  // Hidden widgets take no room in their layout.
  setVisible(pertinent());
}

bool ChampBordereau::pertinent() const { return Bordereau::pertinent(_mode); }

QString ChampBordereau::numero() const { return pertinent() ? Bordereau::propre(_champ->text()) : QString(); }
