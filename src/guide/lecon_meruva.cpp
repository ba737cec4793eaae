/*
 * Shows one lesson: its medium, its text, the question whether the problem is solved, and the
 * actions to download and share it. The page is built once, then majActions, majMedia and
 * majReponse redraw their own part from the members that hold its state, such as _local,
 * _progression, _pdfEnCours, _lecteur and _regle; a change is therefore a new value followed by
 * the matching call. A copy on the device takes precedence over the address wherever a source is
 * chosen. Downloads run in coroutines holding a QPointer to the page, since it can be closed while
 * they wait.
 */
#include "guide/lecon_meruva.h"

#include <qcoro/qcorofuture.h>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

#include "core/chemins.h"
#include "core/erreur.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "documents/selecteur_image.h"
#include "guide/bouton_regle_flottant.h"
#include "guide/guide_widgets.h"
#include "guide/lecon_fichiers.h"
#include "guide/lecteur_media.h"
#include "guide/parler_support.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/navigateur.h"
#include "ui/partage.h"
#include "ui/surface.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace {

const QString kCleVusLecon = QStringLiteral("guide_vus");
constexpr int kMaxVusLecon = 50;
// One minute, given to the PDF request and to the picture request in chargerImage alike.
constexpr int kDelaiPdfLeconMs = 60000;
constexpr int kInactiviteCopieLeconMs = 60000;
constexpr int kMessagePdfLeconMs = 4000;

// The progress of the offline copy in the app bar: a white ring of 20 with its share, turning while
// the size is unknown.
class AnneauCopieLecon : public QWidget {
 public:
  explicit AnneauCopieLecon(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("progressionCopie"));
    setFixedSize(28, 28);
    _tournant = new Anneau(20, this);
    _tournant->setCouleur(Qt::white);
    _tournant->setEpaisseur(2.4);
    _tournant->move(4, 4);
  }
  void setValeur(double v) {
    _valeur = v;
    // At 0 the child ring turns and paintEvent draws nothing; above 0 the child hides and the arc
    // takes its place, so the two are not shown together.
    _tournant->setVisible(v <= 0);
    update();
  }
  double valeur() const { return _valeur; }
  bool tourne() const { return _valeur <= 0; }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (_valeur <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Matches the outline of the turning ring, which is 20 wide at offset 4: a stroke of 2.4
    // centred on the path needs 4 + 1.2 = 5.2 as its start and 20 - 2.4 = 17.6 as its width.
    const QRectF r(5.2, 5.2, 17.6, 17.6);
    QColor fond(Qt::white);
    fond.setAlphaF(0.25);
    p.setPen(QPen(fond, 2.4));
    p.drawEllipse(r);
    p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::FlatCap));
    // 90 * 16 is twelve o'clock in Qt's sixteenths of a degree, and a negative span turns
    // clockwise: a share of 0.25 gives -1440, a quarter turn.
    p.drawArc(r, 90 * 16, -int(360 * 16 * _valeur));
  }

 private:
  Anneau* _tournant;
  double _valeur = 0;
};

// A picture as wide as the list, its height following.
class ImageLecon : public QWidget {
 public:
  explicit ImageLecon(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("imageLecon"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Stays hidden until setImage receives a picture, so a failed or slow download leaves no empty
    // space in the list.
    hide();
  }
  void setImage(const QPixmap& pm) {
    _pm = pm;
    setVisible(!pm.isNull());
    // The height for a given width depends on the picture, so the layout has to ask again after
    // each change.
    updateGeometry();
    update();
  }
  const QPixmap& image() const { return _pm; }
  bool hasHeightForWidth() const override { return !_pm.isNull(); }
  int heightForWidth(int w) const override {
    // The product is made in 64 bits because width times height of a large picture can exceed an
    // int. A picture of 4000 by 3000 shown 800 wide gets a height of 600.
    return _pm.isNull() || _pm.width() == 0 ? 0 : int(qint64(w) * _pm.height() / _pm.width());
  }
  QSize sizeHint() const override { return {400, heightForWidth(400)}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (_pm.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(QRect(0, 0, width(), heightForWidth(width())), _pm);
  }

 private:
  QPixmap _pm;
};

// A red disc with the step's number in white.
class PastilleEtapeLecon : public QWidget {
 public:
  PastilleEtapeLecon(int numero, QWidget* parent) : QWidget(parent), _numero(numero) { setFixedSize(24, 24); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kRougeGuide);
    p.drawEllipse(rect());
    QFont f = font();
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, QString::number(_numero));
  }

 private:
  int _numero;
};

// Negative times count as 0, and milliseconds are cut, not rounded: 61999 is passed on as 61
// seconds.
QString mmssLecteur(qint64 ms) { return _mmss(std::max<qint64>(0, ms) / 1000); }

// The player with its controls: the picture, play and pause, the seek bar and the time.
class LecteurVideoLecon : public QWidget {
 public:
  LecteurVideoLecon(LecteurMedia* media, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("lecteurVideo"));
    auto* l = disposition::colonne(this, {}, 0);
    // The view may be null, as the test below allows; the stretch then keeps the control bar at
    // the bottom.
    QWidget* vue = media->vue(this);
    if (vue)
      l->addWidget(vue, 1);
    else
      l->addStretch(1);
    auto* barre = new QWidget(this);
    barre->setObjectName(QStringLiteral("commandesVideo"));
    barre->setStyleSheet(
        QStringLiteral("QWidget#commandesVideo { background: rgba(0,0,0,150); }"
                       "QWidget#commandesVideo QLabel, QWidget#commandesVideo QToolButton"
                       " { color: white; background: transparent; border: none; }"));
    barre->setAttribute(Qt::WA_StyledBackground);
    auto* h = disposition::ligne(barre, {8, 4, 10, 4}, 8);
    auto* lecture =
        bouton::outil(QStringLiteral("▶"), QStringLiteral("Lire"), barre, QStringLiteral("lectureVideo"));
    lecture->setAccessibleName(QStringLiteral("Lire"));
    auto* curseur = new QSlider(Qt::Horizontal, barre);
    curseur->setObjectName(QStringLiteral("curseurVideo"));
    curseur->setAccessibleName(QStringLiteral("Position dans la vidéo"));
    // The slider counts in milliseconds, so its value can be handed to setPosition as it is. An
    // unknown or negative length gives an empty range until dureeChangee arrives.
    curseur->setRange(0, int(std::max<qint64>(0, media->duree())));
    auto* temps = new QLabel(barre);
    temps->setObjectName(QStringLiteral("tempsVideo"));
    h->addWidget(lecture);
    h->addWidget(curseur, 1);
    h->addWidget(temps);
    l->addWidget(barre);
    // The page owns the player and destroys it before this widget, so the handlers hold a guarded
    // pointer and test it at each use.
    QPointer<LecteurMedia> m(media);
    const auto majTemps = [m, temps, curseur] {
      if (!m) return;
      temps->setText(mmssLecteur(m->position()) + QStringLiteral(" / ") + mmssLecteur(m->duree()));
      // While the user drags the handle, playback must not pull it back to the current position.
      if (!curseur->isSliderDown()) curseur->setValue(int(m->position()));
    };
    const auto majLecture = [lecture](bool enLecture) {
      lecture->setText(enLecture ? QStringLiteral("⏸") : QStringLiteral("▶"));
      const QString t = enLecture ? QStringLiteral("Pause") : QStringLiteral("Lire");
      lecture->setToolTip(t);
      lecture->setAccessibleName(t);
    };
    connect(lecture, &QToolButton::clicked, this, [m] {
      if (!m) return;
      if (m->enLecture())
        m->pause();
      else
        m->jouer();
    });
    // sliderMoved is emitted for a drag by the user and not for setValue, so the updates made by
    // majTemps do not seek the player in turn.
    connect(curseur, &QSlider::sliderMoved, this, [m](int v) {
      if (m) m->setPosition(v);
    });
    // Keyboard steps and clicks on the groove arrive here rather than through sliderMoved. Qt
    // emits this signal before the value has changed, so the new value is read one turn of the
    // event loop later.
    connect(curseur, &QSlider::actionTriggered, this, [m, curseur](int) {
      if (m && !curseur->isSliderDown())
        QTimer::singleShot(0, curseur, [m, curseur] {
          if (m) m->setPosition(curseur->value());
        });
    });
    connect(media, &LecteurMedia::positionChangee, this, majTemps);
    connect(media, &LecteurMedia::dureeChangee, this, [curseur, majTemps](qint64 d) {
      // The range grows before majTemps sets the value; in the other order the position would be
      // clamped to the old maximum.
      curseur->setRange(0, int(std::max<qint64>(0, d)));
      majTemps();
    });
    connect(media, &LecteurMedia::lectureChangee, this, majLecture);
    // The signals report changes alone, so the first display is set by hand.
    majTemps();
    majLecture(media->enLecture());
  }
};

QPushButton* boutonMediaLecon(QWidget* parent, const char* nom, const QColor& fond, IconeGuide icone,
                              const QString& texte) {
  auto* b = bouton::simple(texte, parent, {}, QString::fromLatin1(nom));
  b->setIcon(iconeGuide(icone, Qt::white));
  b->setIconSize(QSize(20, 20));
  b->setMinimumHeight(48);
  b->setCursor(Qt::PointingHandCursor);
  // The disabled background is a lighter shade of the same colour. The colours are written into
  // the style sheet here, when the button is made.
  b->setStyleSheet(
      QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
                     " padding: 14px 12px; font-weight: 600; font-size: 15px; }"
                     "QPushButton:disabled { background: %2; }"
                     "QPushButton:focus { border: 2px solid %3; }")
          .arg(fond.name(), fond.lighter(130).name(), theme::couleurs().anneau.name()));
  return b;
}

// The user's copy replaces a file of the same name.
bool copierLecon(QString source, QString cible) {
  // QFile::copy returns false when the target exists, so that file has to go first. The arguments
  // are taken by value because the function runs on another thread.
  if (QFileInfo::exists(cible)) QFile::remove(cible);
  return QFile::copy(source, cible);
}

// Keeps the id as the JSON type it came in, number or string, for the messages posted to the
// server; id() gives it as text.
QJsonValue idBrutLecon(const _Lecon& l) { return l.donnees.value(QLatin1String("id")); }

}  // namespace

_LeconMeruva::_LeconMeruva(_Lecon lecon, QList<_Lecon> lecons, int chapitre, QString recherche,
                           QString nomCategorie, QWidget* parent)
    : QWidget(parent),
      _lecon(std::move(lecon)),
      _lecons(std::move(lecons)),
      _chapitre(chapitre),
      _recherche(std::move(recherche)),
      _nomCategorie(std::move(nomCategorie)) {
  setObjectName(QStringLiteral("_LeconMeruva"));
  _poster(QJsonObject{{"action", "vue"}, {"lecon", idBrutLecon(_lecon)}});
  // Seen first, the others after it in their order, at most 50; a turn later, so opening stays quick.
  const QString id = _lecon.id();
  // The timer hangs on the application and the handler captures just the id, so the list is
  // written even if the page is closed at once.
  QTimer::singleShot(0, qApp, [id] {
    try {
      auto& prefs = PreferencesStore::instance();
      QStringList vus = prefs.getStringList(kCleVusLecon).value_or(QStringList());
      // Removing before prepending keeps each id once and moves a lesson seen again to the front:
      // opening C with A, B, C stored gives C, A, B.
      vus.removeAll(id);
      vus.prepend(id);
      prefs.setStringList(kCleVusLecon, vus.mid(0, kMaxVusLecon));
    } catch (...) {
      // The list of lessons seen is a convenience: the lesson opens all the same.
    }
  });
  if (_type() == QLatin1String("audio")) _audio = creerLecteurMedia(false);
  // The order of the next steps matters: lireCopieLocale refreshes widgets made by construire, and
  // _preparerVideo needs both the video frame and the final value of _local.
  construire();
  lireCopieLocale();
  if (_type() == QLatin1String("video")) _preparerVideo();
}

// The player lets go of its picture before the picture goes.
_LeconMeruva::~_LeconMeruva() {
  _audio.reset();
  _video.reset();
  // The player widget is deleted by hand, after the player it displays; left to the base class it
  // would go with the other children, beyond the control of this order.
  delete _lecteur;
  _lecteur = nullptr;
}

// Empty for a lesson without a medium, which makes construireMedia hide the whole media zone.
QString _LeconMeruva::_type() const {
  const auto m = _lecon.media();
  if (!m) return {};
  const QJsonValue v = m->value(QLatin1String("type"));
  return v.isString() ? v.toString() : serveur::texte(v);
}

QString _LeconMeruva::_url() const {
  const auto m = _lecon.media();
  if (!m) return {};
  const QJsonValue v = m->value(QLatin1String("url"));
  return v.isString() ? v.toString() : serveur::texte(v);
}

// Start in seconds of the chapter the lesson was opened at. An index of -1, or one past the end,
// means the beginning.
int _LeconMeruva::_debut() const {
  const QList<QJsonObject> chapitres = _lecon.chapitres();
  if (_chapitre >= 0 && _chapitre < chapitres.size()) return tChapitre(chapitres.at(_chapitre));
  return 0;
}

// At most three other lessons, in the order of the list received; the current one is left out by
// its id.
QList<_Lecon> _LeconMeruva::suggestions() const {
  QList<_Lecon> s;
  const QString id = _lecon.id();
  for (const _Lecon& l : _lecons) {
    if (s.size() >= 3) break;
    if (l.id() != id) s.append(l);
  }
  return s;
}

void _LeconMeruva::lireCopieLocale() {
  const std::optional<QString> f = _fichierLocal(_lecon);
  // A file of 0 bytes does not count as a copy; _telecharger applies the same test before it
  // decides to fetch.
  if (f && QFileInfo(*f).isFile() && QFileInfo(*f).size() >= 1) _local = f;
  majActions();
  majMedia();
}

// ---- layout

void _LeconMeruva::construire() {
  auto* racine = disposition::colonne(this, {}, 0);
  QFrame* barre = _barreMeruva(this, _lecon.titre());
  // The actions go before the logo, at the end of the title's row.
  if (auto* ligne = qobject_cast<QHBoxLayout*>(barre->layout())) {
    auto* conteneur = new QWidget(barre);
    conteneur->setAttribute(Qt::WA_TranslucentBackground);
    // _actions stays without a row when the bar has no horizontal layout; majActions tests for
    // that and does nothing.
    _actions = disposition::ligne(conteneur, {0, 0, 4, 0}, 2);
    // Inserting at count() - 1 puts the container just before the last item, which is the logo;
    // the lower bound covers an empty row.
    ligne->insertWidget(std::max(0, ligne->count() - 1), conteneur);
  }
  racine->addWidget(barre);

  _scroll = defilement::zone(this, QStringLiteral("listeLecon"));
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* corps = surface::fond(_scroll, "transparent", QStringLiteral("corpsLecon"));
  _colonne = disposition::colonne(corps, {16, 16, 16, 90}, 0);

  _colonne->addWidget(construireMedia());

  _colonne->addSpacing(12);
  auto* titre = texteGuide(corps, _lecon.titre(), 20, true);
  titre->setObjectName(QStringLiteral("titreLecon"));
  _colonne->addWidget(titre);

  QStringList infos;
  if (!_nomCategorie.isEmpty()) infos << QStringLiteral("Catégorie : ") + _nomCategorie;
  infos << QStringLiteral("Secteur : ") + _lecon.pourQui();
  _colonne->addSpacing(4);
  auto* ligneInfos = texteGuide(corps, infos.join(QStringLiteral(" · ")), 12.5, false, true);
  ligneInfos->setObjectName(QStringLiteral("infosLecon"));
  _colonne->addWidget(ligneInfos);
  if (const QString c = _compteurs(_lecon); !c.isEmpty()) {
    auto* compteurs = texteGuide(corps, c, 12.5, false, true);
    compteurs->setObjectName(QStringLiteral("compteursLecon"));
    _colonne->addWidget(compteurs);
  }

  const QList<QJsonObject> chapitres = _lecon.chapitres();
  if (!chapitres.isEmpty()) {
    _colonne->addSpacing(12);
    _colonne->addWidget(texteGuide(corps, QStringLiteral("Chapitres"), 15, true));
    for (int i = 0; i < chapitres.size(); ++i) {
      const int t = tChapitre(chapitres.at(i));
      auto* ligne = new BoutonLigneGuide(corps);
      ligne->setObjectName(QStringLiteral("chapitre_%1").arg(i));
      ligne->setAccessibleName(titreChapitre(chapitres.at(i)));
      auto* h = disposition::ligne(ligne, {4, 6, 4, 6}, 12);
      auto* debut = texteGuide(ligne, _mmss(t), 14, true);
      debut->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(kRougeGuide).name()));
      debut->setMinimumWidth(44);
      // The chapter the lesson was opened at is shown in bold; with _chapitre at -1 none is.
      auto* nom = texteGuide(ligne, titreChapitre(chapitres.at(i)), 14, i == _chapitre);
      nom->setObjectName(QStringLiteral("titreChapitre"));
      h->addWidget(debut);
      h->addWidget(nom, 1);
      // The labels must not take the mouse, so that a click anywhere on the row reaches the
      // button.
      for (QWidget* w : ligne->findChildren<QWidget*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
      // t is captured by value, so each row keeps its own start time after the loop has moved on.
      connect(ligne, &QAbstractButton::clicked, this, [this, t] { _jouer(t); });
      _colonne->addWidget(ligne);
    }
  }

  const QList<QJsonObject> etapes = _lecon.etapes();
  if (!etapes.isEmpty()) {
    _colonne->addSpacing(12);
    _colonne->addWidget(texteGuide(corps, QStringLiteral("Les étapes"), 15, true));
    for (int i = 0; i < etapes.size(); ++i) {
      auto* ligne = new QWidget(corps);
      // Steps are named and numbered from 1, as the reader sees them, whereas the chapter rows
      // above are named from 0.
      ligne->setObjectName(QStringLiteral("etape_%1").arg(i + 1));
      auto* h = disposition::ligne(ligne, {0, 6, 0, 6}, 10);
      h->addWidget(new PastilleEtapeLecon(i + 1, ligne), 0, Qt::AlignTop);
      const QJsonValue texte = etapes.at(i).value(QLatin1String("texte"));
      h->addWidget(texteGuide(ligne, texte.isString() ? texte.toString() : serveur::texte(texte), 15), 1);
      _colonne->addWidget(ligne);
    }
  }

  if (const QString d = _lecon.description(); !d.isEmpty()) {
    _colonne->addSpacing(8);
    auto* description = texteGuide(corps, d, 14, false, true);
    description->setObjectName(QStringLiteral("descriptionLecon"));
    _colonne->addWidget(description);
  }

  _colonne->addSpacing(16);
  auto* trait = new QFrame(corps);
  trait->setFrameShape(QFrame::HLine);
  trait->setProperty("role", "separateur");
  _colonne->addWidget(trait);
  _colonne->addSpacing(16);

  _blocReponse = new QWidget(corps);
  _blocReponse->setObjectName(QStringLiteral("blocReponse"));
  // The block starts empty but needs its vertical layout now: majReponse casts it without a test,
  // then fills it.
  new QVBoxLayout(_blocReponse);
  _blocReponse->layout()->setContentsMargins(0, 0, 0, 0);
  _colonne->addWidget(_blocReponse);
  _colonne->addStretch(1);
  _scroll->setWidget(corps);
  racine->addWidget(_scroll, 1);

  QPointer<_LeconMeruva> self(this);
  // The floating button and the two buttons in the block both lead to _avis, so an answer given in
  // either place updates the other through majReponse.
  _flottant = new BoutonRegleFlottant(_scroll, _regle, [self](bool r) {
    if (self) self->_avis(r);
  });
  // Comes after the block and the floating button exist, because it writes to both.
  majReponse();
  clavier::retour(this);
  clavier::premierFocus(this, _scroll);
}

QWidget* _LeconMeruva::construireMedia() {
  // Created without a parent; construire adds it to the column, which gives it one.
  auto* zone = new QWidget;
  zone->setObjectName(QStringLiteral("zoneMedia"));
  auto* l = disposition::colonne(zone, {});
  const QString type = _type();
  if (type == QLatin1String("video")) {
    // This makes an empty black frame. majMedia puts the spinner, the error or the player in it,
    // and majTailleVideo gives it its height.
    _cadreVideo = new QFrame(zone);
    _cadreVideo->setObjectName(QStringLiteral("cadreVideo"));
    _cadreVideo->setAttribute(Qt::WA_StyledBackground);
    _cadreVideo->setStyleSheet(
        QStringLiteral("QFrame#cadreVideo { background: black; border-radius: 12px; }"
                       "QFrame#cadreVideo QLabel { color: white; background: transparent; }"));
    disposition::colonne(_cadreVideo, {});
    l->addWidget(_cadreVideo);
  } else if (type == QLatin1String("audio")) {
    // The label names the start when the lesson was opened at a chapter: a start of 90 seconds
    // reads as listening from that time, a start of 0 gives the general wording.
    const int debut = _debut();
    auto* b = boutonMediaLecon(zone, "ecouterLecon", kRougeGuide, IconeGuide::Casque,
                               debut < 1 ? QStringLiteral("Écouter le tutoriel")
                                         : QStringLiteral("Écouter à partir de ") + _mmss(debut));
    connect(b, &QPushButton::clicked, this, [this] { _jouer(_debut()); });
    l->addWidget(b);
  } else if (type == QLatin1String("pdf")) {
    _boutonPdf =
        boutonMediaLecon(zone, "lirePdf", kBleuGuide, IconeGuide::Pdf, QStringLiteral("Lire le PDF"));
    connect(_boutonPdf, &QPushButton::clicked, this,
            [this] { lancerTache(_ouvrirPdf(), QStringLiteral("PDF du tutoriel")); });
    l->addWidget(_boutonPdf);
  } else if (type == QLatin1String("image")) {
    _image = new ImageLecon(zone);
    l->addWidget(_image);
  } else {
    // Any other type, none included, has nothing to play or show, so the lesson is its text and
    // its steps.
    zone->hide();
  }
  return zone;
}

void _LeconMeruva::majActions() {
  if (!_actions) return;
  // Progress comes block after block: the ring in place takes the new share.
  if (_progression) {
    // The first call of a download finds no ring and falls through to rebuild the row with one;
    // later calls end here. When _progression is emptied, the rebuild brings the button back.
    if (auto* anneau =
            _actions->parentWidget()->findChild<AnneauCopieLecon*>(QStringLiteral("progressionCopie"))) {
      anneau->setValeur(*_progression);
      return;
    }
  }
  // Taking an item out of a layout does not delete its widget, so both are deleted; otherwise the
  // old buttons would stay visible under the new ones.
  while (QLayoutItem* item = _actions->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  QWidget* parent = _actions->parentWidget();
  static const QStringList kTypes{QStringLiteral("video"), QStringLiteral("audio"), QStringLiteral("pdf"),
                                  QStringLiteral("image")};
  // The copy button needs an address and one of the four known types. The share button below is
  // added in every case.
  if (!_url().isEmpty() && kTypes.contains(_type())) {
    if (!_progression) {
      auto* b = new QToolButton(parent);
      b->setObjectName(QStringLiteral("telechargerLecon"));
      b->setText(_local ? QStringLiteral("✔") : QStringLiteral("⤓"));
      const QString aide =
          _local ? QStringLiteral("Téléchargée : enregistrer une copie") : QStringLiteral("Télécharger");
      b->setToolTip(aide);
      b->setAccessibleName(aide);
      b->setAutoRaise(true);
      b->setStyleSheet(QStringLiteral("QToolButton { color: white; font-size: 18px; padding: 2px 6px; }"));
      connect(b, &QToolButton::clicked, this,
              [this] { lancerTache(_telecharger(), QStringLiteral("Copie du tutoriel")); });
      _actions->addWidget(b);
      // A child created after its parent is on screen starts hidden, so it is shown explicitly.
      b->show();
    } else {
      auto* anneau = new AnneauCopieLecon(parent);
      anneau->setValeur(*_progression);
      _actions->addWidget(anneau);
      anneau->show();
    }
  }
  auto* envoyer = bouton::outil(QStringLiteral("⇪"), QStringLiteral("Envoyer à un collègue"), parent,
                                QStringLiteral("partagerLecon"));
  envoyer->setAccessibleName(QStringLiteral("Envoyer à un collègue"));
  envoyer->setAutoRaise(true);
  envoyer->setStyleSheet(QStringLiteral("QToolButton { color: white; font-size: 18px; padding: 2px 6px; }"));
  connect(envoyer, &QToolButton::clicked, this, &_LeconMeruva::partager);
  _actions->addWidget(envoyer);
  envoyer->show();
}

void _LeconMeruva::majMedia() {
  const QString type = _type();
  if (type == QLatin1String("video") && _cadreVideo) {
    auto* c = static_cast<QVBoxLayout*>(_cadreVideo->layout());
    while (QLayoutItem* item = c->takeAt(0)) {
      // The player widget is spared: it is taken out of the layout and put back below, so a
      // refresh does not interrupt the video.
      if (item->widget() && item->widget() != _lecteur) delete item->widget();
      delete item;
    }
    // The player wins over an error, and the spinner is what remains while neither is there.
    if (_lecteur) {
      c->addWidget(_lecteur);
    } else if (_erreurVideo) {
      auto* t = texteGuide(_cadreVideo, *_erreurVideo, 14);
      t->setObjectName(QStringLiteral("erreurVideo"));
      t->setAlignment(Qt::AlignCenter);
      t->setContentsMargins(16, 16, 16, 16);
      c->addWidget(t);
    } else {
      auto* attente = new Anneau(32, _cadreVideo);
      attente->setObjectName(QStringLiteral("attenteVideo"));
      attente->setCouleur(Qt::white);
      c->addWidget(attente, 0, Qt::AlignCenter);
    }
    majTailleVideo();
  } else if (type == QLatin1String("pdf") && _boutonPdf) {
    _boutonPdf->setEnabled(!_pdfEnCours);
    // While the PDF comes, a small white spinner stands where the icon was.
    auto* attente = _boutonPdf->findChild<Anneau*>(QStringLiteral("attentePdf"));
    // The spinner is made once and kept as a hidden child of the button, so later calls just move
    // it and show or hide it.
    if (!attente) {
      attente = new Anneau(18, _boutonPdf);
      attente->setObjectName(QStringLiteral("attentePdf"));
      attente->setCouleur(Qt::white);
      attente->hide();
    }
    _boutonPdf->setIcon(_pdfEnCours ? QIcon() : iconeGuide(IconeGuide::Pdf, Qt::white));
    const int largeurTexte = _boutonPdf->fontMetrics().horizontalAdvance(_boutonPdf->text());
    // The text is taken as centred in the button and the spinner goes 28 to its left: a width of
    // 300 and a text of 100 give x = 100 - 28 = 72.
    attente->move((_boutonPdf->width() - largeurTexte) / 2 - 28, (_boutonPdf->height() - 18) / 2);
    attente->setVisible(_pdfEnCours);
  } else if (type == QLatin1String("image") && _image) {
    chargerImage();
  }
}

void _LeconMeruva::majTailleVideo() {
  if (!_cadreVideo) return;
  // 32 is the sum of the left and right margins of 16 set on the column in construire; changing
  // them means changing this too.
  const int largeur = std::max(1, _scroll->viewport()->width() - 32);
  double ratio = 16.0 / 9.0;
  if (_video && _lecteur) {
    // Until the player knows a real picture size, 16:9 is kept, which also avoids a division by
    // zero.
    const QSize t = _video->tailleVideo();
    if (t.width() > 0 && t.height() > 0) ratio = double(t.width()) / t.height();
  }
  // The video takes at most 60% of the window's height, with a floor of 120. In a window 800 high
  // with 1168 available, 16:9 would need 657, so the height becomes 480 and the player is 853
  // wide, centred in the black frame.
  const int hauteurMax = std::max(120, int(window()->height() * 0.6));
  const int hauteur = std::min(hauteurMax, int(largeur / ratio));
  _cadreVideo->setFixedHeight(hauteur);
  if (_lecteur) {
    const int l = std::min(largeur, int(hauteur * ratio));
    _lecteur->setFixedWidth(l);
    static_cast<QVBoxLayout*>(_cadreVideo->layout())->setAlignment(_lecteur, Qt::AlignHCenter);
  }
}

void _LeconMeruva::chargerImage() {
  auto* image = static_cast<ImageLecon*>(_image);
  if (_local) {
    image->setImage(QPixmap(*_local));
    return;
  }
  const QString adresse = _url();
  if (!adresseWebGuide(adresse)) return;
  QPointer<_LeconMeruva> self(this);
  // The page and the address are passed as arguments because a coroutine copies its parameters
  // into its own frame; captures would vanish with the temporary lambda at the first wait.
  lancerTache(
      [](QPointer<_LeconMeruva> self, QString adresse) -> QCoro::Task<> {
        ReponseServeur r;
        try {
          r = co_await ServeurClient::instance().get(adresse, {}, kDelaiPdfLeconMs);
        } catch (...) {
          // A failed request says nothing to the user: the picture stays hidden and the text of
          // the lesson remains readable.
          co_return;
        }
        // Checked after the wait: the page may be gone, or an offline copy may have arrived and
        // been shown meanwhile.
        if (!self || self->_local || r.statutHttp != 200) co_return;
        QPixmap pm;
        // Data that is not a readable picture leaves the widget as it was.
        if (pm.loadFromData(r.corps)) static_cast<ImageLecon*>(self->_image)->setImage(pm);
      }(self, adresse),
      QStringLiteral("Image du tutoriel"));
}

void _LeconMeruva::majReponse() {
  if (_flottant) _flottant->setRegle(_regle);
  auto* l = static_cast<QVBoxLayout*>(_blocReponse->layout());
  while (QLayoutItem* item = l->takeAt(0)) {
    // The row holding the two answers is a nested layout. Deleting a layout does not delete the
    // widgets in it, so its contents are emptied first.
    if (item->layout())
      while (QLayoutItem* enfant = item->layout()->takeAt(0)) {
        delete enfant->widget();
        delete enfant;
      }
    delete item->widget();
    delete item;
  }
  // _regle has three states: empty asks the question, true thanks the user, false offers other
  // lessons and the support.
  if (!_regle) {
    auto* question = texteGuide(_blocReponse, QStringLiteral("C'est réglé ?"), 17, true);
    question->setObjectName(QStringLiteral("questionRegle"));
    l->addWidget(question);
    l->addSpacing(8);
    auto* rangee = disposition::ligne(10);
    auto* oui = bouton::simple(QStringLiteral("Oui"), _blocReponse, "succes", QStringLiteral("reponseOui"));
    auto* non = bouton::simple(QStringLiteral("Non, toujours bloqué"), _blocReponse, "secondaire",
                               QStringLiteral("reponseNon"));
    for (QPushButton* b : {oui, non}) {
      // Keeps Enter from triggering an answer on its own should the page stand in a dialog, where
      // push buttons otherwise become default buttons.
      b->setAutoDefault(false);
      b->setMinimumHeight(40);
      rangee->addWidget(b);
    }
    rangee->addStretch(1);
    connect(oui, &QPushButton::clicked, this, [this] { _avis(true); });
    connect(non, &QPushButton::clicked, this, [this] { _avis(false); });
    l->addLayout(rangee);
  } else if (*_regle) {
    auto* merci = texteGuide(_blocReponse, QStringLiteral("Merci ! Bonne continuation."), 15, true);
    merci->setObjectName(QStringLiteral("merciLecon"));
    merci->setStyleSheet(
        QStringLiteral("color: %1;")
            .arg(theme::estSombre() ? QStringLiteral("#4CC38A") : QColor(kVertGuide).name()));
    l->addWidget(merci);
  } else {
    // With no other lesson to offer, the heading is left out as well and the support button stands
    // alone.
    const QList<_Lecon> s = suggestions();
    if (!s.isEmpty()) {
      auto* entete = texteGuide(_blocReponse, QStringLiteral("Ces tutoriels peuvent aider :"), 15, true);
      entete->setObjectName(QStringLiteral("enteteSuggestions"));
      l->addWidget(entete);
      l->addSpacing(4);
      for (int i = 0; i < s.size(); ++i) {
        // The handler captures a copy of the lesson, as the list s is gone by the time of the
        // click.
        const _Lecon suggestion = s.at(i);
        auto* ligne = new BoutonLigneGuide(_blocReponse);
        ligne->setObjectName(QStringLiteral("suggestion_%1").arg(i));
        ligne->setAccessibleName(suggestion.titre());
        auto* h = disposition::ligne(ligne, {6, 8, 6, 8}, 10);
        auto* icone = new QLabel(ligne);
        icone->setPixmap(pixmapGuide(IconeGuide::Lecture, 22, kRougeGuide));
        h->addWidget(icone);
        auto* titre = texteGuide(ligne, suggestion.titre(), 14);
        titre->setObjectName(QStringLiteral("titreSuggestion"));
        h->addWidget(titre, 1);
        for (QWidget* w : ligne->findChildren<QWidget*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(ligne, &QAbstractButton::clicked, this, [this, suggestion] { ouvrirSuggestion(suggestion); });
        l->addWidget(ligne);
      }
      l->addSpacing(10);
    }
    auto* support = boutonMediaLecon(_blocReponse, "parlerSupport", kRougeGuide, IconeGuide::Casque,
                                     QStringLiteral("Parler au support"));
    const QString recherche = _recherche;
    const QString titre = _lecon.titre();
    connect(support, &QPushButton::clicked, this, [this, recherche, titre] {
      lancerTache(parlerAuSupport(this, titre, recherche), QStringLiteral("Parler au support"));
    });
    l->addWidget(support);
  }
}

void _LeconMeruva::ouvrirSuggestion(const _Lecon& suggestion) {
  Navigateur* nav = Navigateur::de(this);
  if (!nav) return;
  QVariantList lecons;
  // Page arguments travel as variants, so each lesson is converted to a map; the full list goes
  // along so that the next page can make suggestions too.
  for (const _Lecon& l : _lecons) lecons.append(l.donnees.toVariantMap());
  // The category name known here belongs to the current lesson. For a suggestion from another
  // category it is passed empty, and the new page then leaves the category out of its information
  // line.
  const bool memeCategorie = suggestion.categorieId() == _lecon.categorieId();
  nav->replace(QStringLiteral("_LeconMeruva"),
               {{QStringLiteral("lecon"), suggestion.donnees.toVariantMap()},
                {QStringLiteral("lecons"), lecons},
                {QStringLiteral("chapitre"), -1},
                {QStringLiteral("recherche"), _recherche},
                {QStringLiteral("nomCategorie"), memeCategorie ? _nomCategorie : QString()}});
}

void _LeconMeruva::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Delayed by one turn so that the scroll area has its new width by the time majTailleVideo reads
  // the viewport.
  QTimer::singleShot(0, this, &_LeconMeruva::majTailleVideo);
}

void _LeconMeruva::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // The green of the thanks is fixed when the label is built, so a change of theme has to rebuild
  // it.
  if (e->type() == QEvent::PaletteChange && _blocReponse && _regle && *_regle) majReponse();
}

// ---- answer and sharing

void _LeconMeruva::_avis(bool regle) {
  // The state is set first because majReponse reads it. A later answer replaces the earlier one,
  // and each is posted.
  _regle = regle;
  majReponse();
  _poster(QJsonObject{{"action", "avis"}, {"lecon", idBrutLecon(_lecon)}, {"regle", regle}});
}

void _LeconMeruva::partager() {
  const QString texte = _lecon.titre() + QLatin1Char('\n') + lienPublicLecon(_lecon.id());
  // The notice about a copied link appears when partagerTexte returns true.
  if (partage::partagerTexte(Partage{QString(), _lecon.titre(), texte}))
    Avis::info(QStringLiteral("Lien copié : collez-le dans le message à votre collègue."), 3000, window());
}

// ---- playing

void _LeconMeruva::_preparerVideo() {
  auto lecteur = creerLecteurMedia(true);
  LecteurMedia* brut = lecteur.get();
  const QString adresse = _url();
  QUrl source;
  // With neither a copy nor an http(s) address, source stays empty, so it is invalid and the error
  // is shown at once.
  if (_local)
    source = QUrl::fromLocalFile(*_local);
  else if (adresseWebGuide(adresse))
    source = QUrl(adresse);
  // _video is emptied before the refresh, and _lecteur is still null at this point, so majMedia
  // takes the branch that shows the error.
  const auto echouer = [this] {
    _video.reset();
    _erreurVideo = QStringLiteral("La vidéo ne se charge pas : vérifiez votre connexion.");
    majMedia();
  };
  if (!source.isValid()) {
    echouer();
    return;
  }
  // The member is set before the signals are connected, because the handlers compare it with brut
  // to ignore a player that has since been replaced.
  _video = std::move(lecteur);
  connect(brut, &LecteurMedia::echec, this, [this, brut, echouer] {
    // A failure counts just until the player is on screen. It is handled one turn later because
    // echouer destroys the very object that is emitting the signal.
    if (_video.get() == brut && !_lecteur) QTimer::singleShot(0, this, echouer);
  });
  connect(brut, &LecteurMedia::pret, this, [this, brut] {
    // A second ready signal is ignored once the widget exists; otherwise each one would create
    // another player widget.
    if (_video.get() != brut || _lecteur) return;
    const int debut = _debut();
    // Chapter times are in seconds and the player counts in milliseconds: 95 becomes 95000.
    if (debut > 0) brut->setPosition(qint64(debut) * 1000);
    _lecteur = new LecteurVideoLecon(brut, _cadreVideo);
    connect(brut, &LecteurMedia::tailleVideoChangee, this, &_LeconMeruva::majTailleVideo);
    majMedia();
    // Opened at a chapter, the lesson plays from there by itself; otherwise it waits for the user.
    if (debut > 0) brut->jouer();
  });
  // The source is given last, so that neither a ready nor a failure signal can come before its
  // handler is connected.
  brut->setSource(source);
}

void _LeconMeruva::_jouer(int secondes) {
  // Negative starts count as 0, and the widening comes before the multiplication so that it cannot
  // overflow an int.
  const qint64 ms = qint64(std::max(0, secondes)) * 1000;
  if (_type() == QLatin1String("video")) {
    // A chapter clicked before the video is ready, or after it failed, does nothing.
    if (!_video || !_lecteur) return;
    _video->setPosition(ms);
    _video->jouer();
    return;
  }
  // _audio is made for audio lessons alone, so chapter rows of a PDF or a picture end here.
  if (!_audio) return;
  QUrl source;
  if (_local)
    source = QUrl::fromLocalFile(*_local);
  else if (adresseWebGuide(_url()))
    source = QUrl(_url());
  else
    return;
  _positionAudio = ms;
  LecteurMedia* a = _audio.get();
  // A source still loading may forget a position given before it is ready: it is given again then.
  disconnect(a, &LecteurMedia::pret, this, nullptr);
  // The old handler was removed just above, so repeated clicks do not pile up. The position is
  // read from _positionAudio when the source is ready, not captured, so the last chapter chosen
  // counts.
  connect(a, &LecteurMedia::pret, this, [this, a] {
    if (_audio.get() == a && _positionAudio > 0) a->setPosition(_positionAudio);
  });
  a->setSource(source);
  a->setPosition(ms);
  a->jouer();
}

QCoro::Task<> _LeconMeruva::_ouvrirPdf() {
  // One opening at a time: a second call while the PDF is being fetched or read returns at once.
  if (_pdfEnCours) co_return;
  QPointer<_LeconMeruva> self(this);
  _pdfEnCours = true;
  majMedia();
  // The copy's path, the address and the target are taken before the wait, so nothing is read from
  // the page while it may already be closed.
  const std::optional<QString> local = _local;
  const QString adresse = _url();
  const QString cible = cheminPdfLectureGuide(_lecon.id());
  bool echec = false;
  try {
    QString chemin;
    if (local) {
      chemin = *local;
    } else {
      if (!adresseWebGuide(adresse)) throw ErreurMeruva(QStringLiteral("Adresse refusée"));
      const ReponseServeur r = co_await ServeurClient::instance().get(adresse, {}, kDelaiPdfLeconMs);
      if (r.statutHttp != 200) throw ErreurMeruva(r.texteEchec());
      // QSaveFile writes to a temporary file and replaces the target at commit, so a failed write
      // cannot leave half a PDF under the final name.
      QSaveFile f(cible);
      if (!f.open(QIODevice::WriteOnly) || f.write(r.corps) != r.corps.size() || !f.commit())
        throw ErreurMeruva(QStringLiteral("Écriture impossible"));
      chemin = cible;
    }
    // The page may have been closed during the request; the reader is opened only if it is still
    // there.
    if (!self) co_return;
    Navigateur* nav = Navigateur::de(this);
    QWidget* page =
        nav ? nav->push(QStringLiteral("LirePDF"), {{QStringLiteral("chemin"), chemin}}) : nullptr;
    // _pdfEnCours stays true during this wait on the reader page, so the button remains disabled
    // until it ends.
    if (page) co_await attendreTantQueVit(page, std::chrono::milliseconds(-1));
  } catch (...) {
    // The failure is noted here and reported below, so that success and failure share the lines
    // that free the button.
    echec = true;
  }
  if (!self) co_return;
  if (echec)
    Avis::erreur(QStringLiteral("Le PDF ne se charge pas : vérifiez votre connexion."), kMessagePdfLeconMs,
                 window());
  _pdfEnCours = false;
  majMedia();
}

// ---- offline copy

void _LeconMeruva::dialogueFin(const QString& nom, const QString& titre, const QString& texte) {
  auto* d = new QDialog(window());
  d->setObjectName(nom);
  // open() returns at once without waiting for an answer, so the dialog has to delete itself when
  // it is closed.
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setWindowTitle(titre);
  d->setMinimumWidth(420);
  auto* l = disposition::colonne(d, {24, 20, 24, 16}, 12);
  auto* t = texteGuide(d, titre, 18, true);
  l->addWidget(t);
  auto* message = texteGuide(d, texte, 14);
  message->setObjectName(QStringLiteral("messageDialogue"));
  // Lets the user select and copy the text, which can hold the path of the saved file or the
  // details of an error.
  message->setTextInteractionFlags(Qt::TextSelectableByMouse);
  l->addWidget(message);
  auto* fermer = bouton::simple(QStringLiteral("Fermer"), d, "primaire", QStringLiteral("fermerDialogue"));
  connect(fermer, &QPushButton::clicked, d, &QDialog::accept);
  l->addWidget(fermer, 0, Qt::AlignRight);
  clavier::actionPrincipale(d, fermer);
  clavier::premierFocus(d, fermer);
  poserVoile(d);
  d->open();
}

QCoro::Task<> _LeconMeruva::_telecharger() {
  const std::optional<QString> fichier = _fichierLocal(_lecon);
  const QString adresse = _url();
  if (!fichier) {
    // Without a usable local path there is nothing to write to, so the address is handed over to
    // be opened instead.
    ouvreurLien::ouvrir(adresse);
    co_return;
  }
  QPointer<_LeconMeruva> self(this);
  // The id, title and target are copied before the first wait because they are used after it, when
  // the page may be gone.
  const QJsonValue id = idBrutLecon(_lecon);
  const QString titre = _lecon.titre();
  const QString fichierCible = *fichier;
  // 0 is not the same as empty: it shows the turning ring, whereas an empty value shows the
  // button.
  _progression = 0.0;
  majActions();
  try {
    // A copy already on the device skips the transfer, so clicking the ticked button just writes
    // another copy to the downloads folder.
    if (!(QFileInfo(fichierCible).isFile() && QFileInfo(fichierCible).size() >= 1)) {
      // Written whole or not at all: an interrupted copy leaves no file behind.
      // Without an announced length the ring keeps turning; the transport's closing report, which
      // gives the received count as the total, is not a length.
      auto sansLongueur = std::make_shared<bool>(false);
      std::function<void(qint64, qint64)> progression = [self, sansLongueur](qint64 recu, qint64 total) {
        // The flag is shared through a pointer, so it holds for the whole transfer even if the
        // callback is copied: one negative total rules out every later report.
        if (total < 0) *sansLongueur = true;
        if (total < 1 || *sansLongueur || !self) return;
        // Capped at 0.99 so the ring does not look complete before the file has been checked: 50
        // of 200 gives 0.25, and 200 of 200 gives 0.99.
        self->_progression = std::clamp(double(recu) / double(total), 0.0, 0.99);
        self->majActions();
      };
      const ReponseServeur r = co_await ServeurClient::instance().telecharger(
          adresse, fichierCible, progression, {}, kInactiviteCopieLeconMs);
      // A transfer cut after its status line came still says 200: the status alone is no success.
      if (r.statutHttp != 200 || !r.ok()) {
        // An answer accepted by ok() but with a status other than 200 is refused as well. Its file
        // is removed, or lireCopieLocale would take it for a valid copy at the next opening.
        if (r.ok()) QFile::remove(fichierCible);
        // A refusal by the server is reported with its status number; other failures use the text
        // of the response itself.
        if (r.statutHttp > 0 && r.statutHttp != 200)
          throw ErreurMeruva(QStringLiteral("Téléchargement refusé (%1).").arg(r.statutHttp));
        throw ErreurMeruva(r.texteEchec());
      }
    }
    // Posted before the page is tested, so it is also sent when the user has left; a copy that was
    // already there is reported too.
    _poster(QJsonObject{{"action", "telechargement"}, {"lecon", id}});
    if (!self) co_return;
    // From here audio, PDF and pictures use the file. The ring goes before the copy to the
    // downloads folder starts, because the lesson is already available offline.
    _local = fichierCible;
    _progression.reset();
    majActions();
    majMedia();
    QString message;
    const QString dossier = chemins::dossierTelechargements();
    // Without a downloads folder the result is still a success, and the message speaks just of the
    // copy kept inside the application.
    if (dossier.isEmpty()) {
      message =
          QStringLiteral("Le tutoriel est gardé dans MERUVA : il se regarde maintenant sans connexion.");
    } else {
      QDir().mkpath(dossier);
      // The extension is that of the offline copy, so both files have the same type whatever the
      // title contains.
      const QString copie =
          QDir(dossier).filePath(nomCopieTelechargementGuide(titre, QFileInfo(fichierCible).suffix()));
      // A medium of hundreds of megabytes is copied off the interface's thread.
      const bool copiee = co_await QtConcurrent::run(&copierLecon, fichierCible, copie);
      if (!copiee)
        throw ErreurMeruva(QStringLiteral("Copie impossible dans %1").arg(QDir::toNativeSeparators(dossier)));
      // The page is tested again, as this second wait can be long for a large video.
      if (!self) co_return;
      message = QStringLiteral("Copie enregistrée : ") + QDir::toNativeSeparators(copie) +
                QStringLiteral("\n\nLe tutoriel reste aussi dans MERUVA et se regarde sans connexion.");
    }
    dialogueFin(QStringLiteral("dialogueTutorielTelecharge"), QStringLiteral("Tutoriel téléchargé"), message);
  } catch (const std::exception& e) {
    // Reached from a failed transfer as well as from a failed copy to the downloads folder.
    // Emptying _progression again is harmless in the second case, and _local keeps the offline
    // copy in use.
    if (!self) co_return;
    _progression.reset();
    majActions();
    dialogueFin(QStringLiteral("dialogueTelechargementImpossible"),
                QStringLiteral("Téléchargement impossible"),
                QStringLiteral("Vérifiez votre connexion et réessayez.\n\n") + texteErreur(e));
  }
}
