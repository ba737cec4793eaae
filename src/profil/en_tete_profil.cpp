/*
 * Draws the gradient header with the logo, the firm's name, information chips and the logo
 * commands. The setters store what they are given, and those for the logo, the busy state and the
 * pending upload all end in `majLiens`, which alone decides which commands are visible and
 * enabled. Clicks leave as signals, so changing, deleting or sending the logo happens elsewhere
 * and the result comes back through the setters. Small painted classes draw their own shapes,
 * independent of the theme's style for labels and buttons.
 */
#include "profil/en_tete_profil.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/anneau.h"
#include "ui/disposition.h"
#include "ui/theme.h"

namespace {
const QColor kFinDegradeProfil{0x0A, 0x3D, 0x91};

// Chips, badge and pill sit on the gradient whatever the theme: they paint their own fill.
class PuceEnTete : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 46));
    // A radius of half the height rounds both ends fully, whatever the length of the text.
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    // The base class opens its own painter on this widget, and two may not be active on it at
    // once, so this one is closed first. The text then lands on top of the fill.
    p.end();
    QLabel::paintEvent(e);
  }
};

class BoutonPeintEnTete : public QPushButton {
 public:
  BoutonPeintEnTete(const QString& texte, QColor fond, QColor encre, QWidget* parent)
      : QPushButton(texte, parent), _fond(fond), _encre(encre) {}

 protected:
  // The base class is not called, so nothing of the usual button drawing remains: the focus ring,
  // the fill and the text all have to be painted here.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The ring's pen is 2 pixels wide and centred on the edge, so one pixel on each side keeps it
    // inside the widget.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(hasFocus() ? QPen(theme::couleurs().anneau, 2) : Qt::NoPen);
    QColor fond = _fond;
    if (!isEnabled()) fond.setAlpha(150);
    p.setBrush(fond);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setPen(_encre);
    p.setFont(police());
    p.drawText(r, Qt::AlignCenter, text());
  }
  // Measures with the same font as the painting, or the text could be cut. A text of 100 by 14
  // pixels gives 124 by 28, since 14 + 12 = 26 falls below the minimum height.
  QSize sizeHint() const override {
    const QSize t = QFontMetrics(police()).size(Qt::TextSingleLine, text());
    return {t.width() + 24, std::max(t.height() + 12, 28)};
  }
  // The title bar's large button text does not suit the card's links.
  QFont police() const {
    QFont f = font();
    f.setPixelSize(13);
    f.setBold(true);
    return f;
  }

 private:
  QColor _fond;
  QColor _encre;
};

}  // namespace

DisqueLogo::DisqueLogo(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("disqueLogo"));
  setFixedSize(78, 78);
}

void DisqueLogo::setFichier(const std::optional<QString>& fichier) {
  // Read afresh each time: the file is rewritten under the same name.
  _image = {};
  if (fichier) {
    QImageReader lecteur(*fichier);
    // Applies the orientation stored in the picture, without which some photos would lie on their
    // side.
    lecteur.setAutoTransform(true);
    _image = lecteur.read();
  }
  update();
}

void DisqueLogo::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(r);
  // The 78 pixel widget loses 1 pixel and then 2 on each side, which leaves 72 for the picture and
  // a white rim around it.
  const QRectF interieur = r.adjusted(2, 2, -2, -2);
  if (!_image.isNull()) {
    QPainterPath cercle;
    cercle.addEllipse(interieur);
    p.setClipPath(cercle);
    // Scales until the circle is covered, then centres: a 200 by 100 picture becomes 144 by 72,
    // and the clip hides 36 pixels on the left and on the right.
    const QSizeF t = QSizeF(_image.size()).scaled(interieur.size(), Qt::KeepAspectRatioByExpanding);
    p.drawImage(QRectF(interieur.center() - QPointF(t.width() / 2, t.height() / 2), t), _image);
    return;
  }
  // Storefront: awning, front, door.
  const QColor bleu = theme::kBleuMarque;
  const QPointF c = interieur.center();
  p.setBrush(bleu);
  p.drawRect(QRectF(c.x() - 18, c.y() - 14, 36, 8));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(bleu, 3));
  p.drawRect(QRectF(c.x() - 15, c.y() - 6, 30, 22));
  p.setBrush(bleu);
  p.setPen(Qt::NoPen);
  // The door ends at 3 + 13 = 16 below the centre, level with the front's base at -6 + 22 = 16.
  p.drawRect(QRectF(c.x() - 4, c.y() + 3, 8, 13));
}

EnTeteProfil::EnTeteProfil(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("enTeteProfil"));
  // Light labels and links on the gradient, in both themes.
  setProperty("role", "barre");
  setMinimumHeight(130);
  auto* ombre = new QGraphicsDropShadowEffect(this);
  ombre->setBlurRadius(18);
  ombre->setOffset(0, 4);
  ombre->setColor(QColor(0, 0, 0, 60));
  // The effect works from what the widget paints, so the shadow follows the rounded corners.
  setGraphicsEffect(ombre);

  auto* l = disposition::ligne(this, {18, 16, 18, 16}, 16);
  auto* disque = new QWidget(this);
  // Room for the 78 pixel disc and for the 28 pixel badge that overhangs it: 56 + 28 = 84.
  disque->setFixedSize(84, 84);
  _disque = new DisqueLogo(disque);
  _disque->move(0, 0);
  _badge = new BoutonPeintEnTete(QStringLiteral("✎"), Qt::white, theme::kBleuMarque, disque);
  _badge->setObjectName(QStringLiteral("badgeLogo"));
  _badge->setToolTip(QStringLiteral("Modifier le logo"));
  _badge->setFixedSize(28, 28);
  _badge->setCursor(Qt::PointingHandCursor);
  _badge->move(56, 56);
  // A child of the badge, which is where `setOccupe` looks for it. At 6 pixels from the edges, its
  // 16 pixels are centred in the badge's 28.
  auto* anneau = new Anneau(16, _badge);
  anneau->setObjectName(QStringLiteral("anneauLogo"));
  anneau->move(6, 6);
  anneau->hide();
  l->addWidget(disque, 0, Qt::AlignTop);

  auto* colonne = disposition::colonne(6);
  _nom = new QLabel(this);
  _nom->setObjectName(QStringLiteral("nomEntreprise"));
  _nom->setTextFormat(Qt::PlainText);
  _nom->setWordWrap(true);
  // Caps the wrapped name so that a long one cannot stretch the header.
  _nom->setMaximumHeight(52);
  QFont fn = _nom->font();
  fn.setBold(true);
  fn.setPixelSize(20);
  _nom->setFont(fn);
  colonne->addWidget(_nom);
  _puces = disposition::ligne(6);
  colonne->addLayout(_puces);
  auto* liens = disposition::ligne(2);
  _modifier =
      new BoutonPeintEnTete(QStringLiteral("🖼 Modifier le logo"), Qt::transparent, Qt::white, this);
  _modifier->setObjectName(QStringLiteral("lienModifierLogo"));
  _separateur = new QLabel(QStringLiteral(" · "), this);
  _supprimer = new BoutonPeintEnTete(QStringLiteral("🗑 Supprimer"), Qt::transparent, Qt::white, this);
  _supprimer->setObjectName(QStringLiteral("lienSupprimerLogo"));
  liens->addWidget(_modifier);
  liens->addWidget(_separateur);
  liens->addWidget(_supprimer);
  liens->addStretch();
  colonne->addLayout(liens);
  _envoyer = new BoutonPeintEnTete(QStringLiteral("⬆ Envoyer le logo"), QColor(0xFF, 0xC1, 0x07),
                                   QColor(0x20, 0x20, 0x20), this);
  _envoyer->setObjectName(QStringLiteral("piluleEnvoyerLogo"));
  colonne->addWidget(_envoyer, 0, Qt::AlignLeft);
  l->addLayout(colonne, 1);

  // The four click handlers test `_occupe` themselves, in addition to the disabling done by
  // `majLiens`.
  connect(_badge, &QPushButton::clicked, this, [this] {
    if (!_occupe) Q_EMIT modifierLogo();
  });
  connect(_modifier, &QPushButton::clicked, this, [this] {
    if (!_occupe) Q_EMIT modifierLogo();
  });
  connect(_supprimer, &QPushButton::clicked, this, [this] {
    if (!_occupe) Q_EMIT supprimerLogo();
  });
  connect(_envoyer, &QPushButton::clicked, this, [this] {
    if (!_occupe) Q_EMIT envoyerLogo();
  });
  // These two calls need the widgets above. They put the default name in place and hide the
  // commands that have no logo to act on or to send.
  setEntreprise({});
  majLiens();
}

void EnTeteProfil::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(rect().topLeft(), rect().bottomRight());
  g.setColorAt(0, theme::kBleuMarque);
  g.setColorAt(1, kFinDegradeProfil);
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawRoundedRect(QRectF(rect()), 18, 18);
}

void EnTeteProfil::setLogo(const std::optional<QString>& fichier) {
  // The path decides whether deletion is offered, while the disc keeps the picture. A file that
  // cannot be read therefore shows the storefront yet can still be deleted.
  _logo = fichier;
  _disque->setFichier(fichier);
  majLiens();
}

void EnTeteProfil::setOccupe(bool occupe) {
  _occupe = occupe;
  // The pencil gives way to the ring, which occupies the same spot.
  _badge->setText(occupe ? QString() : QStringLiteral("✎"));
  if (auto* a = _badge->findChild<Anneau*>()) a->setVisible(occupe);
  majLiens();
}

void EnTeteProfil::setEnAttente(bool enAttente) {
  _enAttente = enAttente;
  majLiens();
}

void EnTeteProfil::setEntreprise(const QString& entreprise) {
  const QString t = entreprise.trimmed();
  // A name made only of blanks counts as empty and gets the default text.
  _nom->setText(t.isEmpty() ? QStringLiteral("Mon entreprise") : t);
}

void EnTeteProfil::setPuces(const QString& role, const QString& succursale, const QString& devise) {
  // Takes out the former chips and the final stretch alike. The stretch has no widget, and
  // deleting a null pointer does nothing.
  while (QLayoutItem* i = _puces->takeAt(0)) {
    delete i->widget();
    delete i;
  }
  const struct {
    QString texte;
    const char* icone;
    const char* nom;
  } puces[] = {{role, "🛡 ", "puceRole"},
               {succursale.trimmed(), "🏪 ", "puceSuccursale"},
               {devise, "💵 ", "puceDevise"}};
  for (const auto& pc : puces) {
    // An empty text gets no chip: a role, a branch of two spaces and a currency give two chips,
    // since the branch is trimmed beforehand.
    if (pc.texte.isEmpty()) continue;
    auto* l = new PuceEnTete(QString::fromUtf8(pc.icone) + pc.texte, this);
    l->setObjectName(QLatin1String(pc.nom));
    l->setTextFormat(Qt::PlainText);
    l->setContentsMargins(10, 3, 10, 3);
    _puces->addWidget(l);
  }
  // The loop at the top removed the stretch too, so it is put back to keep the chips packed to the
  // left.
  _puces->addStretch();
}

void EnTeteProfil::majLiens() {
  // The separator follows the delete link, so that no dot is left hanging after the first link.
  _separateur->setVisible(_logo.has_value());
  _supprimer->setVisible(_logo.has_value());
  _envoyer->setVisible(_enAttente);
  for (QPushButton* b : {_badge, _modifier, _supprimer, _envoyer}) b->setEnabled(!_occupe);
}
