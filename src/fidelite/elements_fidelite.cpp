#include "fidelite/elements_fidelite.h"

#include <QDateTime>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "ui/barre_message.h"
#include "ui/icone_theme.h"
#include "ui/images.h"
#include "ui/navigateur.h"

namespace formatPoints {

QString groupe(double valeur) {
  static const QLocale fr(QLocale::French, QLocale::France);
  double arrondi = std::round(valeur * 100) / 100;
  if (arrondi == 0) arrondi = 0;  // no "-0"
  QString t = fr.toString(arrondi, 'f', 2);
  const QString virgule = fr.decimalPoint();
  if (t.endsWith(QStringLiteral("00")))
    t.chop(2 + virgule.size());
  else if (t.endsWith(QLatin1Char('0')))
    t.chop(1);
  return t;
}

QString deuxDecimales(double valeur) { return QString::number(valeur, 'f', 2); }

QString reel(double valeur) {
  if (std::isfinite(valeur) && valeur == std::trunc(valeur) && std::abs(valeur) < 1e15)
    return QString::number(valeur, 'f', 1);
  return QString::number(valeur, 'g', QLocale::FloatingPointShortest);
}

QString court(double valeur) {
  if (std::isfinite(valeur) && valeur == std::trunc(valeur) && std::abs(valeur) < 1e15)
    return QString::number(valeur, 'f', 0);
  return QString::number(valeur, 'g', QLocale::FloatingPointShortest);
}

double lire(const QVariant& valeur) {
  if (!valeur.isValid() || valeur.isNull()) return 0;
  switch (valeur.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      return valeur.toDouble();
    default:
      break;
  }
  bool ok = false;
  const double v = valeur.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
  return ok && std::isfinite(v) ? v : 0;
}

QString dateLisible(const QVariant& valeur) {
  const QString t = valeur.isNull() ? QString() : valeur.toString().trimmed();
  if (t.isEmpty()) return {};
  QString iso = t;
  const int espace = iso.indexOf(QLatin1Char(' '));
  if (espace >= 0) iso[espace] = QLatin1Char('T');
  QDate d = QDateTime::fromString(iso, Qt::ISODate).date();
  if (!d.isValid()) d = QDate::fromString(iso, Qt::ISODate);
  if (d.isValid()) return d.toString(QStringLiteral("dd/MM/yyyy"));
  return t.left(10);
}

}  // namespace formatPoints

namespace elementsFidelite {

QLabel* libelle(const QString& texte, const char* role, QWidget* parent) {
  auto* l = new QLabel(texte, parent);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  if (role) l->setProperty("role", role);
  return l;
}

QFrame* barre(QWidget* ecran, const QString& titre, QHBoxLayout** droite) {
  auto* b = new QFrame(ecran);
  b->setObjectName(QStringLiteral("barreTitre"));
  b->setProperty("role", "barre");
  b->setMinimumHeight(56);
  auto* ligne = new QHBoxLayout(b);
  ligne->setContentsMargins(8, 4, 12, 4);
  auto* fleche = new QToolButton(b);
  fleche->setObjectName(QStringLiteral("retour"));
  fleche->setProperty("role", "retour");
  fleche->setText(QStringLiteral("←"));
  fleche->setToolTip(QStringLiteral("Retour"));
  QObject::connect(fleche, &QToolButton::clicked, ecran, [ecran] {
    if (auto* nav = Navigateur::de(ecran)) nav->back();
  });
  ligne->addWidget(fleche);
  auto* t = new QLabel(titre, b);
  t->setTextFormat(Qt::PlainText);
  t->setProperty("role", "titre");
  t->setObjectName(QStringLiteral("titreEcran"));
  ligne->addWidget(t, 1);
  auto* d = new QHBoxLayout;
  d->setSpacing(6);
  ligne->addLayout(d);
  const QString logo = QStringLiteral("assets/images/logomeruva.png");
  if (images::existe(logo)) {
    const QSizeF n = images::tailleNaturelle(logo);
    const int largeur = n.height() > 0 ? qRound(35 * n.width() / n.height()) : 35;
    ligne->addWidget(new ImageTheme(logo, QSize(std::min(largeur, 120), 35), b));
  }
  if (droite) *droite = d;
  return b;
}

void resultat(QWidget* ecran, const QString& texte, bool succes) {
  if (!ecran) return;
  BarreMessage::montrer(ecran, texte, 4000, succes ? kVert700 : kRouge700);
}

void vider(QLayout* disposition) {
  while (QLayoutItem* it = disposition->takeAt(0)) {
    if (QWidget* w = it->widget()) {
      w->hide();
      w->setParent(nullptr);
      w->deleteLater();
    } else if (QLayout* sous = it->layout()) {
      vider(sous);
    }
    delete it;
  }
}

void placerEnBas(QDialog* feuille, QWidget* contexte, double fraction) {
  QWidget* fenetre = contexte ? contexte->window() : nullptr;
  if (!fenetre) return;
  const int h = std::max(200, int(fenetre->height() * fraction));
  const int w = std::min(fenetre->width(), 680);
  feuille->setGeometry(
      QRect(fenetre->mapToGlobal(QPoint((fenetre->width() - w) / 2, fenetre->height() - h)), QSize(w, h)));
}

void preparerFeuille(QDialog* feuille, const QString& nom) {
  feuille->setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog);
  feuille->setObjectName(nom);
  feuille->setAttribute(Qt::WA_StyledBackground);
  feuille->setProperty("role", "feuille");
  feuille->setModal(true);
}

namespace {
QIcon cadenasChamp() {
  return iconeTheme([](QPainter& p, const QSizeF& t, const QColor& c) {
    p.setPen(QPen(c, t.width() / 12));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(t.width() * 0.3, t.height() * 0.12, t.width() * 0.4, t.height() * 0.5), 0, 180 * 16);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(t.width() * 0.2, t.height() * 0.42, t.width() * 0.6, t.height() * 0.45), 2, 2);
  });
}
}  // namespace

QWidget* champCode(QLineEdit** champ, const QString& texte, const QString& nom, QWidget* parent) {
  auto* bloc = new QWidget(parent);
  auto* col = new QVBoxLayout(bloc);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);
  auto* etiquette = libelle(texte, nullptr, bloc);
  auto* c = new QLineEdit(bloc);
  c->setObjectName(nom);
  c->setEchoMode(QLineEdit::Password);
  c->setMaxLength(8);
  c->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,8}")), c));
  c->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                         Qt::ImhNoAutoUppercase);
  c->addAction(cadenasChamp(), QLineEdit::LeadingPosition);
  c->setAccessibleName(texte);
  c->setMinimumHeight(40);
  etiquette->setBuddy(c);
  col->addWidget(etiquette);
  col->addWidget(c);
  col->addWidget(libelle(QStringLiteral("4 chiffres au moins"), "petit", bloc));
  if (champ) *champ = c;
  return bloc;
}

}  // namespace elementsFidelite
