#include "ui/avis.h"

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <exception>

#include "ui/emplacement_message.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {
QString avisDernier;

enum class GenreAvis { Info, Erreur, Succes, Attention };

// One message: a rounded card with a soft shadow, an icon disc and the text.
class BandeauAvis : public QLabel {
 public:
  BandeauAvis(QWidget* hote, const QString& texte, GenreAvis genre, std::optional<QColor> fondDonne = {})
      : QLabel(hote), _genre(genre), _fondDonne(fondDonne) {
    setObjectName(QStringLiteral("avis"));
    setProperty("genre", genre == GenreAvis::Erreur      ? "erreur"
                         : genre == GenreAvis::Succes    ? "succes"
                         : genre == GenreAvis::Attention ? "attention"
                                                         : "info");
    setTextFormat(Qt::PlainText);
    setText(texte);
    setWordWrap(true);
    setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    setContentsMargins(kOmbre + 48, kOmbre + 12, kOmbre + 18, kOmbre + 12);
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 1.05);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, couleurTexte());
    setPalette(p);
    setCursor(Qt::PointingHandCursor);
    setProperty("fond", fond().name());
  }

  static constexpr int kOmbre = 8;

  QColor fond() const {
    if (_fondDonne && _fondDonne->isValid()) return *_fondDonne;
    switch (_genre) {
      case GenreAvis::Erreur:
        return theme::kRougeErreur;
      case GenreAvis::Succes:
        return theme::couleurs().fondSucces;
      case GenreAvis::Attention:
        return theme::couleurs().fondAttention;
      case GenreAvis::Info:
        break;
    }
    return theme::couleurs().fondInfo;
  }
  QColor couleurTexte() const {
    if (_fondDonne && _fondDonne->isValid()) {
      const QColor f = *_fondDonne;
      return theme::contraste(Qt::white, f) >= theme::contraste(Qt::black, f) ? QColor(Qt::white)
                                                                              : QColor(0x1A, 0x1A, 0x1A);
    }
    return _genre == GenreAvis::Info ? theme::couleurs().surInfo : QColor(Qt::white);
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    {
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      const QRectF carte = QRectF(rect()).adjusted(kOmbre, kOmbre - 2, -kOmbre, -kOmbre - 2);
      for (int i = kOmbre; i > 0; --i) {
        QColor o(0, 0, 0, 6 + (kOmbre - i) * 2);
        p.setPen(Qt::NoPen);
        p.setBrush(o);
        p.drawRoundedRect(carte.adjusted(-i / 2.0, -i / 2.0 + 3, i / 2.0, i / 2.0 + 3), 10 + i / 2.0,
                          10 + i / 2.0);
      }
      p.setBrush(fond());
      p.drawRoundedRect(carte, 10, 10);
      // Icon disc: i, ! or check mark.
      const QRectF disque(carte.left() + 14, carte.center().y() - 11, 22, 22);
      QColor cd = couleurTexte();
      cd.setAlphaF(0.22);
      p.setBrush(cd);
      p.drawEllipse(disque);
      QPen trait(couleurTexte(), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
      p.setPen(trait);
      p.setBrush(Qt::NoBrush);
      const QPointF c = disque.center();
      if (_genre == GenreAvis::Succes) {
        QPainterPath v;
        v.moveTo(c + QPointF(-5, 0.5));
        v.lineTo(c + QPointF(-1.5, 4));
        v.lineTo(c + QPointF(5, -3.5));
        p.drawPath(v);
      } else {
        const bool exclam = _genre == GenreAvis::Erreur || _genre == GenreAvis::Attention;
        p.drawLine(c + QPointF(0, exclam ? -5.5 : -1), c + QPointF(0, exclam ? 1.5 : 5.5));
        p.setBrush(couleurTexte());
        p.setPen(Qt::NoPen);
        p.drawEllipse(c + QPointF(0, exclam ? 5 : -5), 1.4, 1.4);
      }
    }
    QLabel::paintEvent(e);
  }
  void mousePressEvent(QMouseEvent*) override { fermer(); }

 public:
  GenreAvis genre() const { return _genre; }
  bool enFermeture() const { return _fermeture; }
  // (Re)starts the time it stays.
  void armer(int dureeMs) {
    if (!_minuterie) {
      _minuterie = new QTimer(this);
      _minuterie->setSingleShot(true);
      connect(_minuterie, &QTimer::timeout, this, [this] { fermer(); });
    }
    _minuterie->start(qMax(500, dureeMs));
  }
  void fermer() {
    if (_fermeture) return;
    _fermeture = true;
    // Child widgets have no window opacity: a short slide down stands in for a fade.
    auto* a = new QPropertyAnimation(this, "pos", this);
    a->setDuration(140);
    a->setEndValue(pos() + QPoint(0, 24));
    connect(a, &QPropertyAnimation::finished, this, &QObject::deleteLater);
    a->start(QAbstractAnimation::DeleteWhenStopped);
  }

 private:
  GenreAvis _genre;
  std::optional<QColor> _fondDonne;
  QTimer* _minuterie = nullptr;
  bool _fermeture = false;
};

// Keeps the messages of one window stacked at its bottom, also when it is resized.
class PileAvis : public QObject {
 public:
  explicit PileAvis(QWidget* hote) : QObject(hote), _hote(hote) {
    setObjectName(QStringLiteral("pile_avis"));
    hote->installEventFilter(this);
  }

  static PileAvis* de(QWidget* hote) {
    if (auto* p = hote->findChild<PileAvis*>(QStringLiteral("pile_avis"), Qt::FindDirectChildrenOnly))
      return p;
    return new PileAvis(hote);
  }

  static void replacer(QWidget* hote) {
    if (auto* p = hote->findChild<PileAvis*>(QStringLiteral("pile_avis"), Qt::FindDirectChildrenOnly))
      p->disposer(false);
  }

  // Messages follow one another rather than pile up (a batch of "… synchronisés" after one action):
  // a new one takes the place of those still shown, except errors, which stay their time; the same
  // text again only stays longer.
  void ajouter(const QString& texte, GenreAvis genre, std::optional<QColor> fond, int dureeMs) {
    for (const auto& x : std::as_const(_bandeaux)) {
      auto* ancien = dynamic_cast<BandeauAvis*>(x.data());
      if (!ancien || ancien->enFermeture()) continue;
      if (ancien->text() == texte && ancien->genre() == genre) {
        ancien->armer(dureeMs);
        ancien->raise();
        return;
      }
    }
    for (const auto& x : std::as_const(_bandeaux)) {
      auto* ancien = dynamic_cast<BandeauAvis*>(x.data());
      if (ancien && ancien->genre() != GenreAvis::Erreur) ancien->fermer();
    }
    auto* b = new BandeauAvis(_hote, texte, genre, fond);
    b->setProperty("dureeMs", dureeMs);
    _bandeaux.append(b);
    // By then the banner is only a QWidget: it is looked up as one, never as a BandeauAvis.
    connect(b, &QObject::destroyed, this, [this](QObject* mort) {
      _bandeaux.removeIf([mort](const QPointer<QWidget>& x) { return x.isNull() || x.data() == mort; });
      disposer(false);
    });
    b->armer(dureeMs);
    disposer(true);
    b->show();
    b->raise();
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == _hote && e->type() == QEvent::Resize) disposer(false);
    return false;
  }

 private:
  void disposer(bool entree) {
    const int largeurMax = qMin(_hote->width() - 32, 560 + 2 * BandeauAvis::kOmbre);
    const int pas = 8 - 2 * BandeauAvis::kOmbre;
    int hauteurPile = 0;
    for (const auto& b : std::as_const(_bandeaux)) {
      if (!b) continue;
      b->setFixedWidth(qMax(220, largeurMax));
      b->setFixedHeight(b->heightForWidth(b->width()));
      hauteurPile += b->height() + pas;
    }
    if (hauteurPile == 0) return;
    hauteurPile -= pas;
    // The whole pile takes a spot where it covers none of the window's controls.
    const QPoint coin = emplacementMessage(_hote, QSize(qMax(220, largeurMax), hauteurPile), 16);
    int bas = coin.y() + hauteurPile;
    for (int i = int(_bandeaux.size()) - 1; i >= 0; --i) {
      auto* b = dynamic_cast<BandeauAvis*>(_bandeaux[i].data());
      if (!b) continue;
      const QPoint cible(coin.x(), bas - b->height());
      if (entree && i == _bandeaux.size() - 1) {
        b->move(cible + QPoint(0, 24));
        auto* a = new QPropertyAnimation(b, "pos", b);
        a->setDuration(160);
        a->setEasingCurve(QEasingCurve::OutCubic);
        a->setEndValue(cible);
        a->start(QAbstractAnimation::DeleteWhenStopped);
      } else if (!b->enFermeture()) {
        // An entrance still running would carry it back to its old spot.
        for (auto* a : b->findChildren<QPropertyAnimation*>()) a->stop();
        b->move(cible);
      }
      b->raise();
      bas -= b->height() + pas;
    }
  }

  QWidget* _hote;
  QList<QPointer<QWidget>> _bandeaux;
};

QWidget* avisHote(QWidget* fenetre) {
  if (fenetre) return fenetre->window();
  if (auto* n = Navigateur::racine(); n && n->isVisible()) return n->window();
  if (auto* w = QApplication::activeWindow()) return w;
  QWidget* trouve = nullptr;
  const auto tops = QApplication::topLevelWidgets();
  for (auto* w : tops)
    if (w->isVisible() && !w->inherits("QMenu") && w->windowType() != Qt::ToolTip) trouve = w;
  return trouve;
}

void avisMontrer(const QString& brut, int dureeMs, QWidget* fenetre, GenreAvis genre,
                 std::optional<QColor> fond = {}) {
  const QString texte = brut.trimmed();
  if (texte.isEmpty()) return;
  // A failure passed as information ("Erreur serveur : 500.") still shows as an error.
  if (genre == GenreAvis::Info && !fond &&
      (texte.startsWith(QStringLiteral("Erreur")) || texte.startsWith(QStringLiteral("Exception")) ||
       texte.startsWith(QStringLiteral("Échec"))))
    genre = GenreAvis::Erreur;
  avisDernier = texte;
  QWidget* hote = avisHote(fenetre);
  if (!hote) {
    // Nothing is kept for later: a message with nowhere to go is only logged.
    qInfo().noquote() << QStringLiteral("Avis (aucun écran affiché) : ") + texte;
    return;
  }
  try {
    PileAvis::de(hote)->ajouter(texte, genre, fond, dureeMs);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Avis : affichage impossible (") + QString::fromUtf8(e.what()) +
                                QStringLiteral(") : ") + texte;
  }
}
}  // namespace

namespace Avis {
void toast(const QString& texte, Longueur longueur, std::optional<QColor> fond, QWidget* fenetre) {
  avisMontrer(texte, longueur == Longueur::Longue ? kDureeLongueMs : kDureeCourteMs, fenetre, GenreAvis::Info,
              fond);
}
void info(const QString& texte, int dureeMs, QWidget* fenetre) {
  avisMontrer(texte, dureeMs, fenetre, GenreAvis::Info);
}
void erreur(const QString& texte, int dureeMs, QWidget* fenetre) {
  avisMontrer(texte, dureeMs, fenetre, GenreAvis::Erreur);
}
void succes(const QString& texte, int dureeMs, QWidget* fenetre) {
  avisMontrer(texte, dureeMs, fenetre, GenreAvis::Succes);
}
void attention(const QString& texte, int dureeMs, QWidget* fenetre) {
  avisMontrer(texte, dureeMs, fenetre, GenreAvis::Attention);
}
QString dernier() { return avisDernier; }
void replacer(QWidget* fenetre) {
  if (fenetre) PileAvis::replacer(fenetre->window());
}
}  // namespace Avis
