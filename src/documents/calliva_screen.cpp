/*
 * Runs a document editing screen: a PDF or an image becomes a list of pages, elements are laid on
 * them, and the result is written as a PDF. The state sits in `_doc` and a few flags; handlers
 * change it and then call `rafraichir`, which picks the visible page of the stack and feeds both
 * canvases and the selection panel. Slow work runs in `callivaTravaux` on copies of the data,
 * awaited by coroutines that check that the screen still exists before touching it again.
 * `_occupe` marks a long operation, and autosave stays out of its way. The fonts must be preloaded
 * before the home page or the editor appears.
 */
#include "documents/calliva_screen.h"

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateTime>
#include <QDebug>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "core/chemins.h"
#include "core/erreur.h"
#include "core/taches.h"
#include "documents/calliva_polices.h"
#include "documents/calliva_vues.h"
#include "documents/editeur_systeme.h"
#include "documents/elements_documents.h"
#include "documents/fichiers_temporaires.h"
#include "documents/icones_documents.h"
#include "documents/selecteur_image.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/icone_theme.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/partage.h"
#include "ui/surface.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace {
// Milliseconds between two autosaves. Returned by reference so that `setDelais` can replace the
// value; it is read when the timer starts, so a timer already running keeps its old interval.
int& delaiAutosaveCalliva() {
  static int d = 30000;
  return d;
}
// Milliseconds during which the "Enregistré" mark stays visible, read anew at each successful
// autosave.
int& delaiMarqueCalliva() {
  static int d = 2000;
  return d;
}

const QColor kMarineCalliva(0x00, 0x20, 0x60);
const QString kHorsLigneCalliva =
    QStringLiteral("Hors ligne : certaines polices seront disponibles à la prochaine connexion.");
const QString kImportezDabord = QStringLiteral("Importez d'abord un document.");

// A body that reports its width changes: the panes depend on it.
class CorpsCalliva : public QWidget {
 public:
  using QWidget::QWidget;
  // May be empty: resizes that come before `construireEditeur` has set it are ignored.
  std::function<void()> surTaille;

 protected:
  void resizeEvent(QResizeEvent*) override {
    if (surTaille) surTaille();
  }
};

// A colour disc: amber ring when it is the element's colour.
class PastilleCalliva : public QAbstractButton {
 public:
  // `couleur` is ARGB. Neither the colour nor the chosen state changes afterwards: picking another
  // colour rebuilds the panel, and with it the discs.
  PastilleCalliva(quint32 couleur, bool choisie, QWidget* parent)
      : QAbstractButton(parent), _couleur(couleur), _choisie(choisie) {
    setFixedSize(26, 26);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(_choisie ? QColor(0xFF, 0xB3, 0x00) : QColor(0xBD, 0xBD, 0xBD), 2));
    p.setBrush(QColor::fromRgba(_couleur));
    // The 20 px disc is centred in the 26 px widget, which leaves 3 px on each side for its ring
    // and for the focus circle.
    p.drawEllipse(QRectF(3, 3, 20, 20));
    if (hasFocus()) {
      p.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
      p.setBrush(Qt::NoBrush);
      // With a pen 1.5 wide, the circle's outer edge runs from 0.75 - 0.75 = 0 to 0.75 + 24.5 +
      // 0.75 = 26, exactly the widget's size; a larger rectangle would be clipped.
      p.drawEllipse(QRectF(0.75, 0.75, 24.5, 24.5));
    }
  }

 private:
  quint32 _couleur;
  bool _choisie;
};

enum class IconeCalliva {
  nuage,
  document,
  mention,
  masque,
  zone,
  signer,
  police,
  pivoter,
  avant,
  apres,
  coche,
  oeil
};

// Coordinates are fractions of the requested size, so one drawing serves the 16 px check mark as
// well as the 72 px document. A new value of the enum needs its case here, otherwise its icon
// stays blank.
void dessinerIconeCalliva(IconeCalliva i, QPainter& p, const QSizeF& t, const QColor& c) {
  const double w = t.width(), h = t.height();
  p.setRenderHint(QPainter::Antialiasing);
  // The stroke grows with the icon but stays at 1.5 or more: a width of 16 would give 1.33 and
  // gets 1.5, a width of 72 gives 6.
  p.setPen(QPen(c, std::max(1.5, w / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  switch (i) {
    case IconeCalliva::nuage: {
      QPainterPath n;
      // Three arcs form the cloud, `arcTo` joining each to the previous one with a straight line;
      // the three lines drawn afterwards are the downward arrow inside it.
      n.moveTo(w * 0.25, h * 0.72);
      n.arcTo(QRectF(w * 0.05, h * 0.40, w * 0.32, h * 0.32), 270, -180);
      n.arcTo(QRectF(w * 0.22, h * 0.18, w * 0.46, h * 0.46), 160, -140);
      n.arcTo(QRectF(w * 0.60, h * 0.38, w * 0.34, h * 0.34), 90, -180);
      n.closeSubpath();
      p.drawPath(n);
      p.drawLine(QPointF(w * 0.5, h * 0.40), QPointF(w * 0.5, h * 0.62));
      p.drawLine(QPointF(w * 0.42, h * 0.54), QPointF(w * 0.5, h * 0.62));
      p.drawLine(QPointF(w * 0.58, h * 0.54), QPointF(w * 0.5, h * 0.62));
      break;
    }
    case IconeCalliva::document:
      p.drawRoundedRect(QRectF(w * 0.22, h * 0.1, w * 0.56, h * 0.8), w * 0.06, w * 0.06);
      for (double y : {0.32, 0.46, 0.60}) p.drawLine(QPointF(w * 0.33, h * y), QPointF(w * 0.67, h * y));
      break;
    case IconeCalliva::mention:
      p.drawLine(QPointF(w * 0.2, h * 0.2), QPointF(w * 0.8, h * 0.2));
      p.drawLine(QPointF(w * 0.5, h * 0.2), QPointF(w * 0.5, h * 0.82));
      break;
    case IconeCalliva::masque:
      p.setBrush(c);
      p.drawRect(QRectF(w * 0.18, h * 0.3, w * 0.64, h * 0.4));
      break;
    case IconeCalliva::zone:
      p.setPen(QPen(c, std::max(1.5, w / 12), Qt::DashLine));
      p.drawRect(QRectF(w * 0.15, h * 0.2, w * 0.7, h * 0.6));
      break;
    case IconeCalliva::signer:
      p.drawLine(QPointF(w * 0.2, h * 0.8), QPointF(w * 0.75, h * 0.25));
      p.drawLine(QPointF(w * 0.2, h * 0.8), QPointF(w * 0.3, h * 0.55));
      p.drawLine(QPointF(w * 0.1, h * 0.92), QPointF(w * 0.9, h * 0.92));
      break;
    case IconeCalliva::police: {
      QFont f = p.font();
      f.setPixelSize(int(h * 0.7));
      f.setBold(true);
      p.setFont(f);
      p.drawText(QRectF(0, 0, w, h), Qt::AlignCenter, QStringLiteral("Aa"));
      break;
    }
    case IconeCalliva::pivoter:
      // `drawArc` counts in sixteenths of a degree, hence the factor 16. The arc starts at the top
      // (90°) and turns 270° clockwise, the negative direction; the two short lines put the arrow
      // head at its starting point.
      p.drawArc(QRectF(w * 0.2, h * 0.2, w * 0.6, h * 0.6), 90 * 16, -270 * 16);
      p.drawLine(QPointF(w * 0.5, h * 0.2), QPointF(w * 0.38, h * 0.1));
      p.drawLine(QPointF(w * 0.5, h * 0.2), QPointF(w * 0.38, h * 0.3));
      break;
    case IconeCalliva::avant:
    case IconeCalliva::apres: {
      // The sign mirrors a single arrow. With -1 the shaft goes from 0.8 w to its tip at 0.2 w and
      // the barbs end at 0.4 w; with 1 it goes from 0.2 w to 0.8 w and the barbs end at 0.6 w.
      const double s = i == IconeCalliva::avant ? -1 : 1;
      const double cx = w / 2;
      p.drawLine(QPointF(cx - s * w * 0.3, h / 2), QPointF(cx + s * w * 0.3, h / 2));
      p.drawLine(QPointF(cx + s * w * 0.3, h / 2), QPointF(cx + s * w * 0.1, h * 0.3));
      p.drawLine(QPointF(cx + s * w * 0.3, h / 2), QPointF(cx + s * w * 0.1, h * 0.7));
      break;
    }
    case IconeCalliva::coche:
      p.drawLine(QPointF(w * 0.2, h * 0.55), QPointF(w * 0.42, h * 0.75));
      p.drawLine(QPointF(w * 0.42, h * 0.75), QPointF(w * 0.82, h * 0.28));
      break;
    case IconeCalliva::oeil:
      p.drawEllipse(QRectF(w * 0.1, h * 0.3, w * 0.8, h * 0.4));
      p.drawEllipse(QRectF(w * 0.4, h * 0.4, w * 0.2, h * 0.2));
      break;
  }
}

// The colour is a function rather than a value, so it can be asked for when the icon is drawn.
// Left empty, it is passed on as such and the choice falls to `iconeTheme`.
QIcon iconeCalliva(IconeCalliva i, std::function<QColor()> couleur = {}) {
  return iconeTheme([i](QPainter& p, const QSizeF& t, const QColor& c) { dessinerIconeCalliva(i, p, t, c); },
                    std::move(couleur));
}

// Passed by name as the colour function of many icons, so that the link colour is read from the
// theme at the time of the call.
QColor marineOuLien() { return theme::couleurs().lien; }

// The pixmap is taken once, here: unlike a button holding the QIcon, the label keeps the colours
// of the moment it was built.
QLabel* iconeLabelCalliva(const QIcon& icone, int taille, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setPixmap(icone.pixmap(taille, taille));
  l->setFixedSize(taille, taille);
  return l;
}

// The whole write lands or nothing does.
void ecrireAtomiqueCalliva(const QString& chemin, const QByteArray& octets) {
  // The result is not tested: when the folder cannot be made, opening the file below fails and
  // reports it.
  QDir().mkpath(QFileInfo(chemin).absolutePath());
  QSaveFile f(chemin);
  // The tests run in order, and a short write counts as a failure. QSaveFile writes to a temporary
  // file and puts it in place at `commit`; if an earlier test fails, its destructor drops that
  // file and an existing target keeps its content.
  if (!f.open(QIODevice::WriteOnly) || f.write(octets) != octets.size() || !f.commit())
    throw std::runtime_error(f.errorString().toStdString());
}

// For the base "contrat" gives "contrat_calliva.pdf", then "contrat_calliva (2).pdf" if that
// exists, then (3) and so on. It returns a path and creates nothing.
QString nomLibreCalliva(const QDir& dossier, const QString& base) {
  QString nom = base + QStringLiteral("_calliva.pdf");
  // Numbering starts at 2 because the plain name counts as the first. `arg` applies to the literal
  // alone, so a "%1" inside the base name is left as it is.
  for (int n = 2; QFileInfo::exists(dossier.filePath(nom)); ++n)
    nom = base + QStringLiteral("_calliva (%1).pdf").arg(n);
  return dossier.filePath(nom);
}
}  // namespace

// Work done off the UI thread. The coroutines await these futures; their result types have
// linkage, so the coroutine frames may hold them.
namespace callivaTravaux {
// `ok` with an empty list means a file that was read but gave no page; `_importerPdf` has a
// separate message for each case.
struct PagesLues {
  bool ok = false;
  QList<calliva::DocPage> pages;
};
// `lu` tells whether the file could be opened; an empty `page` with `lu` true means that its bytes
// gave no image.
struct ImageLue {
  bool lu = false;
  std::optional<calliva::DocPage> page;
};
// `brut` keeps the bytes of the file, from which the background can be removed again with other
// settings. `traite` is empty when the processing gave no result, and the caller then shows
// `brut`.
struct SignatureLue {
  bool lu = false;
  QByteArray brut;
  std::optional<QByteArray> traite;
};
// `echec` reports an exception. An empty `png` without it is no error: `_dupliquerZone` then adds
// nothing and shows no message.
struct ZoneCoupee {
  bool echec = false;
  std::optional<QByteArray> png;
};

// Parameters are taken by value here and in the functions below, because the worker may still be
// running after the caller's variables are gone. A missing or invalid font becomes `false`, so
// that preloading goes on with the next file.
QFuture<bool> chargerPolice(QString f) {
  return QtConcurrent::run([f] {
    try {
      calliva::polices::charger(f);
      return true;
    } catch (...) {
      return false;
    }
  });
}

QFuture<PagesLues> lirePdf(QString chemin) {
  return QtConcurrent::run([chemin] {
    PagesLues r;
    try {
      QFile f(chemin);
      if (!f.open(QIODevice::ReadOnly)) return r;
      // `ok` is set only after this call, so an exception while drawing the pages leaves it false
      // even though the file was opened.
      r.pages = calliva::rasteriserPdf(f.readAll());
      r.ok = true;
    } catch (...) {
      // `ok` stays false: the caller says the file cannot be read.
    }
    return r;
  });
}

QFuture<ImageLue> lireImage(QString chemin) {
  return QtConcurrent::run([chemin] {
    ImageLue l;
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return l;
    // Set before decoding, so that an unreadable file and an undecodable image stay two separate
    // cases for the caller.
    l.lu = true;
    l.page = calliva::pageImage(f.readAll());
    return l;
  });
}

// Works on its own copy of the page and leaves the document alone; the caller puts the result in
// place. An empty result means that the rotation failed and the page must stay as it is.
QFuture<std::optional<calliva::DocPage>> pivoter(calliva::DocPage page) {
  return QtConcurrent::run([page] {
    try {
      return calliva::pivoterImage(page);
    } catch (...) {
      // The type is spelled out because the lambda's return type is deduced: both `return`
      // statements must give the same one.
      return std::optional<calliva::DocPage>();
    }
  });
}

QFuture<SignatureLue> lireSignature(QString chemin) {
  return QtConcurrent::run([chemin] {
    SignatureLue l;
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return l;
    l.brut = f.readAll();
    l.lu = !l.brut.isNull();
    // The first pass always uses threshold 200 and contrast 1.0; later passes, started from the
    // panel, take the values stored in the element.
    if (l.lu) l.traite = calliva::traiterSignature(l.brut, 200, 1.0);
    return l;
  });
}

// Always starts from the original bytes given in `brut`, not from an image already processed, so
// successive settings do not add up.
QFuture<std::optional<QByteArray>> traiter(QByteArray brut, double seuil, double contraste) {
  return QtConcurrent::run(
      [brut, seuil, contraste] { return calliva::traiterSignature(brut, seuil, contraste); });
}

// `r` is the rectangle the user drew in the zone selector, handed to `couperZone` unchanged. An
// exception becomes `echec` rather than leaving the worker.
QFuture<ZoneCoupee> couper(QByteArray page, QRectF r) {
  return QtConcurrent::run([page, r] {
    ZoneCoupee x;
    try {
      x.png = calliva::couperZone(page, r);
    } catch (...) {
      x.echec = true;
    }
    return x;
  });
}

// The copied document is a snapshot: Qt's lists share their data until one side changes, so
// copying costs little and the user may go on editing while the PDF is built. An empty array
// stands for failure.
QFuture<QByteArray> construire(calliva::Document doc, QString police) {
  return QtConcurrent::run([doc, police] {
    try {
      return calliva::construirePdf(doc, police, [](const QString& fichier) {
        try {
          return calliva::polices::charger(fichier);
        } catch (...) {
          // A font that cannot be loaded gives an empty family name to the builder instead of
          // ending the whole export.
          return QString();
        }
      });
    } catch (...) {
      return QByteArray();
    }
  });
}

// Turns the exception of the atomic write into `false`. The reason for the failure is lost here;
// callers only learn that the file was not written.
QFuture<bool> ecrire(QString chemin, QByteArray octets) {
  return QtConcurrent::run([chemin, octets] {
    try {
      ecrireAtomiqueCalliva(chemin, octets);
      return true;
    } catch (...) {
      return false;
    }
  });
}
}  // namespace callivaTravaux

// The delays belong to no instance: they apply to every screen of the process, from the next timer
// start and the next mark onwards.
void CallivaScreen::setDelais(int autosaveMs, int marqueMs) {
  delaiAutosaveCalliva() = autosaveMs;
  delaiMarqueCalliva() = marqueMs;
}

CallivaScreen::CallivaScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CallivaScreen"));
  auto* racine = disposition::colonne(this, {}, 0);
  racine->addWidget(construireBarreTitre());
  // Created before its pages, since each builder below uses `_pile` as the parent of what it
  // returns.
  _pile = new QStackedWidget(this);
  _preparation = construirePreparation();
  _attente = new QWidget(_pile);
  _attente->setObjectName(QStringLiteral("attenteCalliva"));
  (new QVBoxLayout(_attente))->addWidget(new Anneau(40, _attente), 0, Qt::AlignCenter);
  _accueil = construireAccueil();
  _editeur = construireEditeur();
  // The order of the pages in the stack does not matter: `rafraichir` selects them by pointer.
  for (QWidget* w : {_preparation, _attente, _accueil, _editeur}) _pile->addWidget(w);
  racine->addWidget(_pile, 1);
  clavier::retour(this);
  // The two buttons are looked up by object name, so this must come after the pages are built, and
  // renaming either button means changing its name here too.
  clavier::actionPrincipale(this,
                            QList<QAbstractButton*>{findChild<QPushButton*>(QStringLiteral("outilExporter")),
                                                    findChild<QPushButton*>(QStringLiteral("importerPdf"))});
  // Needs the labels, canvases and buttons created above, which `rafraichir` uses without null
  // checks. Preloading starts after it because that coroutine calls `rafraichir` in turn.
  rafraichir();
  lancerTache(_precharger(), QStringLiteral("Préparation des polices"));
}

CallivaScreen::~CallivaScreen() {
  // Null when no import ever succeeded. The timer is a child of the screen, so Qt deletes it; here
  // it is only kept from firing during destruction.
  if (_autosave) _autosave->stop();
}

// False until a first import has created the timer.
bool CallivaScreen::autosaveActive() const { return _autosave && _autosave->isActive(); }

QWidget* CallivaScreen::vueCourante() const { return _pile->currentWidget(); }

// ---- Frame ----

QWidget* CallivaScreen::construireBarreTitre() {
  const auto b = elementsDocuments::barre(this, QStringLiteral("Calliva"));
  // The shared bar comes with a one-line title; it is hidden and replaced by the two-line block
  // inserted further down.
  b.titre->hide();
  connect(b.retour, &QToolButton::clicked, this, [this] {
    if (auto* nav = Navigateur::de(this)) nav->back();
  });
  auto* titres = new QWidget(b.cadre);
  auto* col = disposition::colonne(titres, {}, 0);
  auto* titre = new QLabel(QStringLiteral("Calliva"), titres);
  QFont ft = titre->font();
  ft.setPixelSize(18);
  ft.setBold(true);
  titre->setFont(ft);
  auto* sous = new QLabel(QStringLiteral("Modifier le document"), titres);
  QFont fs = sous->font();
  fs.setPixelSize(11);
  fs.setWeight(QFont::Light);
  sous->setFont(fs);
  col->addWidget(titre);
  col->addWidget(sous);
  // The stretch of 1 lets the titles take the free width, which pushes the mark, the logo and the
  // menu to the far side.
  b.ligne->insertWidget(1, titres, 1);

  // Shown or hidden by `rafraichir` from `_sauve`; nothing else should change its visibility.
  _marqueSauve = new QWidget(b.cadre);
  _marqueSauve->setObjectName(QStringLiteral("marqueEnregistre"));
  auto* lm = disposition::ligne(_marqueSauve, {0, 0, 8, 0}, 4);
  lm->addWidget(iconeLabelCalliva(iconeCalliva(IconeCalliva::coche, [] { return QColor(Qt::white); }), 16,
                                  _marqueSauve));
  auto* enr = new QLabel(QStringLiteral("Enregistré"), _marqueSauve);
  enr->setFont(fs);
  lm->addWidget(enr);
  b.ligne->addWidget(_marqueSauve);
  b.ligne->addWidget(elementsDocuments::logo(b.cadre, 28));

  auto* menu =
      bouton::outil(QStringLiteral("⋮"), QStringLiteral("Menu"), b.cadre, QStringLiteral("menuCalliva"));
  menu->setPopupMode(QToolButton::InstantPopup);
  auto* m = new QMenu(menu);
  m->setObjectName(QStringLiteral("menuCallivaListe"));
  // Each entry pairs its label with a code stored as the action's data. The handler below compares
  // codes, so a label can be reworded freely while a new code needs its own test there.
  const std::pair<const char*, const char*> entrees[] = {{"Importer une image", "image"},
                                                         {"Importer un PDF", "pdf"},
                                                         {"Ouvrir le dossier du fichier", "folder"},
                                                         {"Nouveau document", "reset"}};
  // The labels hold accents and are decoded as UTF-8; the codes are plain ASCII.
  for (const auto& [texte, valeur] : entrees)
    m->addAction(QString::fromUtf8(texte))->setData(QString::fromLatin1(valeur));
  // The imports are coroutines and go through `lancerTache`; the other two commands finish at once
  // and are called directly.
  connect(m, &QMenu::triggered, this, [this](QAction* a) {
    const QString v = a->data().toString();
    if (v == QLatin1String("image")) lancerTache(_importerImage(), QStringLiteral("Import d'image"));
    if (v == QLatin1String("pdf")) lancerTache(_importerPdf(), QStringLiteral("Import PDF"));
    if (v == QLatin1String("folder")) _ouvrirDossier();
    if (v == QLatin1String("reset")) _nouveauDocument();
  });
  menu->setMenu(m);
  b.ligne->addWidget(menu);
  return b.cadre;
}

QWidget* CallivaScreen::construirePreparation() {
  auto* w = new QWidget(_pile);
  w->setObjectName(QStringLiteral("preparationCalliva"));
  auto* col = disposition::colonne(w, {32, 24, 32, 24}, 12);
  col->addStretch();
  col->addWidget(iconeLabelCalliva(iconeCalliva(IconeCalliva::nuage, marineOuLien), 64, w), 0,
                 Qt::AlignHCenter);
  auto* titre = new QLabel(QStringLiteral("Préparation des outils…"), w);
  QFont ft = titre->font();
  ft.setPixelSize(17);
  ft.setBold(true);
  titre->setFont(ft);
  col->addWidget(titre, 0, Qt::AlignHCenter);
  auto* ligne = new QLabel(
      QStringLiteral(
          "Téléchargement unique des polices. Ensuite, Calliva fonctionne entièrement hors ligne."),
      w);
  ligne->setProperty("role", "discret");
  ligne->setWordWrap(true);
  ligne->setAlignment(Qt::AlignCenter);
  ligne->setFixedWidth(520);
  col->addWidget(ligne, 0, Qt::AlignHCenter);
  _barreProgres = new QProgressBar(w);
  _barreProgres->setObjectName(QStringLiteral("progresPolices"));
  // The percentage has its own label under the bar, which `rafraichir` fills together with it.
  _barreProgres->setTextVisible(false);
  _barreProgres->setFixedSize(320, 10);
  col->addWidget(_barreProgres, 0, Qt::AlignHCenter);
  _pourcentage = new QLabel(w);
  _pourcentage->setObjectName(QStringLiteral("pourcentagePolices"));
  col->addWidget(_pourcentage, 0, Qt::AlignHCenter);
  col->addStretch();
  return w;
}

// Shown when the fonts are ready, the document has no page and nothing is running. Its two buttons
// start the same coroutines as the menu entries.
QWidget* CallivaScreen::construireAccueil() {
  auto* w = new QWidget(_pile);
  w->setObjectName(QStringLiteral("accueilCalliva"));
  auto* col = disposition::colonne(w, {32, 24, 32, 24}, 14);
  col->addStretch();
  col->addWidget(iconeLabelCalliva(iconeCalliva(IconeCalliva::document, marineOuLien), 72, w), 0,
                 Qt::AlignHCenter);
  auto* titre = new QLabel(QStringLiteral("Importer un document à modifier"), w);
  QFont ft = titre->font();
  ft.setPixelSize(17);
  ft.setBold(true);
  titre->setFont(ft);
  col->addWidget(titre, 0, Qt::AlignHCenter);
  auto* texte =
      new QLabel(QStringLiteral("Choisissez un fichier PDF (multi-pages géré) ou une image du document, "
                                "puis ajoutez vos mentions et votre signature. Le résultat s'exporte en "
                                "PDF."),
                 w);
  texte->setProperty("role", "discret");
  texte->setWordWrap(true);
  texte->setAlignment(Qt::AlignCenter);
  texte->setFixedWidth(560);
  col->addWidget(texte, 0, Qt::AlignHCenter);
  auto* ligne = disposition::ligne(12);
  auto* pdf = new QPushButton(iconeDocument(IconeDocument::pdf, [] { return QColor(Qt::white); }),
                              QStringLiteral("Importer un PDF"), w);
  pdf->setObjectName(QStringLiteral("importerPdf"));
  pdf->setProperty("role", "primaire");
  auto* image = new QPushButton(iconeDocument(IconeDocument::galerie, marineOuLien),
                                QStringLiteral("Importer une image"), w);
  image->setObjectName(QStringLiteral("importerImage"));
  image->setProperty("role", "secondaire");
  ligne->addStretch();
  ligne->addWidget(pdf);
  ligne->addWidget(image);
  ligne->addStretch();
  col->addLayout(ligne);
  col->addStretch();
  connect(pdf, &QPushButton::clicked, this,
          [this] { lancerTache(_importerPdf(), QStringLiteral("Import PDF")); });
  connect(image, &QPushButton::clicked, this,
          [this] { lancerTache(_importerImage(), QStringLiteral("Import d'image")); });
  clavier::premierFocus(this, pdf);
  return w;
}

QWidget* CallivaScreen::construireEditeur() {
  auto* w = new QWidget(_pile);
  // Set here already, although the constructor assigns the returned widget:
  // `construireBarreOutils`, called at the end of this method, uses `_editeur` as the parent of
  // the tool bar.
  _editeur = w;
  w->setObjectName(QStringLiteral("editeurCalliva"));
  auto* col = disposition::colonne(w, {}, 0);
  auto* corps = new CorpsCalliva(w);
  _corps = corps;
  _corps->setObjectName(QStringLiteral("corpsCalliva"));
  auto* cc = disposition::colonne(_corps, {8, 8, 8, 8}, 6);

  // The Édition/Aperçu switch, visible only when the body is too narrow for both panes.
  _bascule = new QWidget(_corps);
  _bascule->setObjectName(QStringLiteral("basculeApercu"));
  auto* lb = disposition::ligne(_bascule, {}, 0);
  _basculeEdition = new QPushButton(iconeCalliva(IconeCalliva::signer), QStringLiteral("Édition"), _bascule);
  _basculeEdition->setObjectName(QStringLiteral("segmentEdition"));
  _basculeApercu = new QPushButton(iconeCalliva(IconeCalliva::oeil), QStringLiteral("Aperçu"), _bascule);
  _basculeApercu->setObjectName(QStringLiteral("segmentApercu"));
  for (QPushButton* b : {_basculeEdition, _basculeApercu}) {
    b->setCheckable(true);
    b->setProperty("role", "puce");
    b->setMinimumWidth(130);
    lb->addWidget(b);
  }
  // A stretch at each end keeps the two segments centred.
  lb->insertStretch(0);
  lb->addStretch();
  // A click on the segment already checked would uncheck it, as with any checkable button; the
  // refresh goes through `disposerCorps`, which sets both segments again from `_apercu`.
  connect(_basculeEdition, &QPushButton::clicked, this, [this] {
    _apercu = false;
    rafraichir(false);
  });
  connect(_basculeApercu, &QPushButton::clicked, this, [this] {
    _apercu = true;
    rafraichir(false);
  });
  cc->addWidget(_bascule);

  auto* volets = disposition::ligne(0);
  // Wraps a canvas and its heading in one widget. Adding the canvas to this layout makes the
  // wrapper its parent, and `disposerCorps` relies on that: it hides `parentWidget()` so that
  // heading and canvas go together.
  auto volet = [this](const QString& titre, CallivaPageCanvas* vue, QLabel*& entete) {
    auto* v = new QWidget(_corps);
    auto* l = disposition::colonne(v, {}, 4);
    entete = new QLabel(titre, v);
    entete->setProperty("role", "encadre");
    QFont f = entete->font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    entete->setFont(f);
    l->addWidget(entete);
    l->addWidget(vue, 1);
    return v;
  };
  // The flag tells the editable canvas from the preview. Only the first gets callbacks; both
  // receive the same elements in `rafraichir`.
  _edition = new CallivaPageCanvas(true, _corps);
  _apercuVue = new CallivaPageCanvas(false, _corps);
  // The callbacks are given by position: select, move, resize. Their index refers to the whole
  // `_doc.elems` list, not to the elements of the current page.
  _edition->setRappels({[this](int i) { _selectionner(i); },
                        [this](int i, double dx, double dy) { _deplacer(i, dx, dy); },
                        [this](int i, double dx, double dy) { _redimensionner(i, dx, dy); }});
  volets->addWidget(volet(QStringLiteral("Édition"), _edition, _enteteEdition), 1);
  _separation = new QFrame(_corps);
  _separation->setObjectName(QStringLiteral("separationVolets"));
  static_cast<QFrame*>(_separation)->setFrameShape(QFrame::VLine);
  _separation->setFixedWidth(1);
  volets->addSpacing(6);
  volets->addWidget(_separation);
  volets->addSpacing(6);
  volets->addWidget(volet(QStringLiteral("Aperçu fidèle"), _apercuVue, _enteteApercu), 1);
  cc->addLayout(volets, 1);
  // Set once the switch, headings and panes exist, because `disposerCorps` uses them without null
  // checks.
  corps->surTaille = [this] { disposerCorps(); };
  // The veil belongs to no layout, so `disposerCorps` sizes it by hand. It covers the body but not
  // the tool bar, whose buttons stay clickable; that is why long operations test `_occupe`
  // themselves.
  _voileOccupe = creerVoileOccupe(_corps);
  _voileOccupe->setObjectName(QStringLiteral("voileOccupe"));
  _voileOccupe->hide();
  col->addWidget(_corps, 1);
  col->addWidget(construireBarreOutils());
  return w;
}

// Decides what is visible from the width of the body. When there is room for two, both panes show
// with their headings and `_apercu` has no effect; otherwise the switch appears and `_apercu`
// picks the single pane. Called on resize and at the end of a refresh with pages, so it must stay
// cheap and free of side effects on the document.
void CallivaScreen::disposerCorps() {
  const bool deux = calliva::deuxPanneaux(_corps->width());
  _bascule->setVisible(!deux);
  _enteteEdition->setVisible(deux);
  _enteteApercu->setVisible(deux);
  _separation->setVisible(deux);
  _edition->parentWidget()->setVisible(deux || !_apercu);
  _apercuVue->parentWidget()->setVisible(deux || _apercu);
  _basculeEdition->setChecked(!_apercu);
  _basculeApercu->setChecked(_apercu);
  // Follows the body's size even while hidden, and is raised so that it lies above the panes when
  // shown.
  _voileOccupe->setGeometry(_corps->rect());
  _voileOccupe->raise();
}

void CallivaScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  disposerCorps();
}

// ---- Tool bar ----

QPushButton* CallivaScreen::_outil(QWidget* parent, const QString& nom, const QString& libelle,
                                   bool primaire) {
  auto* b = bouton::simple(libelle, parent, primaire ? "primaire" : "secondaire", nom);
  b->setIconSize(QSize(18, 18));
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

// Stacks three rows: the controls of the selected element, the page commands and the scrolling row
// of tools. It only builds; `rafraichir` later enables the page buttons and fills the first row.
QWidget* CallivaScreen::construireBarreOutils() {
  auto* barre = carte::cadre(_editeur, QStringLiteral("barreOutils"));
  auto* col = disposition::colonne(barre, {10, 8, 10, 8}, 6);
  // This container stays for the life of the bar while the panel inside it is replaced. It is
  // empty when no element is selected.
  _conteneurPanneau = new QWidget(barre);
  _lignePanneau = disposition::colonne(_conteneurPanneau, {});
  col->addWidget(_conteneurPanneau);

  auto* pages = disposition::ligne(4);
  auto bouton = [barre](const char* nom, const QIcon& icone, const QString& aide) {
    auto* t = new QToolButton(barre);
    t->setObjectName(QString::fromLatin1(nom));
    t->setIcon(icone);
    t->setIconSize(QSize(20, 20));
    t->setToolTip(aide);
    t->setAutoRaise(true);
    t->setCursor(Qt::PointingHandCursor);
    return t;
  };
  // The two arrows, like the move buttons, are disabled by `rafraichir` at the ends of the
  // document, so their handlers normally get a possible step.
  _precedente =
      bouton("pagePrecedente", iconeDocument(IconeDocument::precedente), QStringLiteral("Page précédente"));
  _libellePage = new QLabel(barre);
  _libellePage->setObjectName(QStringLiteral("libellePage"));
  QFont fp = _libellePage->font();
  fp.setWeight(QFont::DemiBold);
  _libellePage->setFont(fp);
  _suivante = bouton("pageSuivante", iconeDocument(IconeDocument::suivante), QStringLiteral("Page suivante"));
  _pivoter = bouton("pivoterPage", iconeCalliva(IconeCalliva::pivoter), QStringLiteral("Pivoter la page"));
  _avant = bouton("deplacerAvant", iconeCalliva(IconeCalliva::avant), QStringLiteral("Déplacer avant"));
  _apres = bouton("deplacerApres", iconeCalliva(IconeCalliva::apres), QStringLiteral("Déplacer après"));
  _supprimerPageBouton =
      bouton("supprimerPage", iconeDocument(IconeDocument::poubelle, [] { return theme::couleurs().erreur; }),
             QStringLiteral("Supprimer la page"));
  pages->addStretch();
  for (QWidget* w : std::initializer_list<QWidget*>{_precedente, _libellePage, _suivante, _pivoter, _avant,
                                                    _apres, _supprimerPageBouton})
    pages->addWidget(w);
  pages->addStretch();
  col->addLayout(pages);
  connect(_precedente, &QToolButton::clicked, this, [this] { _changerPage(-1); });
  connect(_suivante, &QToolButton::clicked, this, [this] { _changerPage(1); });
  connect(_pivoter, &QToolButton::clicked, this,
          [this] { lancerTache(_pivoterPage(), QStringLiteral("Rotation")); });
  connect(_avant, &QToolButton::clicked, this, [this] { _deplacerPage(-1); });
  connect(_apres, &QToolButton::clicked, this, [this] { _deplacerPage(1); });
  connect(_supprimerPageBouton, &QToolButton::clicked, this, &CallivaScreen::_supprimerPage);

  auto* defile = defilement::zone(barre);
  // With vertical scrolling off, a row higher than the area would be cut. The fixed height set
  // below therefore comes from the row's own size hint, with some pixels more.
  defile->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  defile->setProperty("role", "transparent");
  auto* outils = surface::fond(defile, "transparent");
  auto* lo = disposition::ligne(outils, {}, 8);
  // `nom` is the object name of the button and `libelle` its UTF-8 text; `primaire` selects the
  // style.
  struct Outil {
    const char* nom;
    const char* libelle;
    QIcon icone;
    std::function<void()> action;
    bool primaire;
  };
  // The order here is the order on screen. Mentions and masks are added at once; the other tools
  // wait for a dialog or a worker and so run as tasks.
  const QList<Outil> liste = {
      {"outilMention", "Mention", iconeCalliva(IconeCalliva::mention, marineOuLien),
       [this] { _ajouterMention(); }, false},
      {"outilMasquer", "Masquer", iconeCalliva(IconeCalliva::masque, marineOuLien),
       [this] { _ajouterMasque(); }, false},
      {"outilZone", "Dupliquer zone", iconeCalliva(IconeCalliva::zone, marineOuLien),
       [this] { lancerTache(_dupliquerZone(), QStringLiteral("Duplication de zone")); }, false},
      {"outilSigner", "Signer", iconeCalliva(IconeCalliva::signer, marineOuLien),
       [this] { lancerTache(_dessinerSignature(), QStringLiteral("Signature")); }, false},
      {"outilSignatureImage", "Signature (image)", iconeDocument(IconeDocument::galerie, marineOuLien),
       [this] { lancerTache(_importerSignature(), QStringLiteral("Import de signature")); }, false},
      {"outilPolice", "Police", iconeCalliva(IconeCalliva::police, marineOuLien),
       [this] { lancerTache(_choisirPolice(), QStringLiteral("Choix de police")); }, false},
      {"outilExporter", "Exporter", iconeDocument(IconeDocument::pdf, [] { return QColor(Qt::white); }),
       [this] { lancerTache(_exporter(), QStringLiteral("Export")); }, true},
  };
  lo->addStretch();
  for (const Outil& o : liste) {
    auto* b = _outil(outils, QString::fromLatin1(o.nom), QString::fromUtf8(o.libelle), o.primaire);
    b->setIcon(o.icone);
    // The connection keeps its own copy of the action, so the local list may go away when this
    // method ends.
    connect(b, &QPushButton::clicked, this, o.action);
    lo->addWidget(b);
  }
  lo->addStretch();
  defile->setWidget(outils);
  defile->setFixedHeight(outils->sizeHint().height() + 14);
  col->addWidget(defile);
  return barre;
}

QWidget* CallivaScreen::_panneauSelection(int index) {
  // This reference serves only while the panel is being built. The handlers keep the index
  // instead, because adding or removing elements may move the list's contents in memory.
  const calliva::Elem& e = _doc.elems.at(index);
  auto* p = surface::cadre(_conteneurPanneau, "panneau", QStringLiteral("panneauSelection"));
  auto* ligne = disposition::ligne(p, {10, 6, 6, 6});
  // Elements are told apart by their type string. Whatever is neither "text" nor "cover" gets the
  // signature icon here and the signature controls below.
  const IconeCalliva genre = e.type == QLatin1String("text")    ? IconeCalliva::mention
                             : e.type == QLatin1String("cover") ? IconeCalliva::masque
                                                                : IconeCalliva::signer;
  ligne->addWidget(iconeLabelCalliva(iconeCalliva(genre, marineOuLien), 18, p), 0, Qt::AlignTop);
  QWidget* controles = e.type == QLatin1String("text")    ? _controlesTexte(index, p)
                       : e.type == QLatin1String("cover") ? _controlesCover(index, p)
                                                          : _controlesSignature(index, p);
  ligne->addWidget(controles, 1);
  auto* suppr = new QToolButton(p);
  suppr->setObjectName(QStringLiteral("supprimerElement"));
  suppr->setIcon(iconeDocument(IconeDocument::poubelle, [] { return theme::couleurs().erreur; }));
  suppr->setIconSize(QSize(20, 20));
  suppr->setToolTip(QStringLiteral("Supprimer"));
  suppr->setAutoRaise(true);
  // Acts on the current selection rather than on `index`; the two agree because `rafraichir`
  // rebuilds the panel when the selection changes.
  connect(suppr, &QToolButton::clicked, this, &CallivaScreen::_supprimerSelection);
  ligne->addWidget(suppr, 0, Qt::AlignTop);
  return p;
}

QWidget* CallivaScreen::_pastille(int index, quint32 couleur, QWidget* parent) {
  // The ring is decided now, by comparing the full ARGB value. `_changerCouleur` refreshes with a
  // new panel, which moves the ring to the colour just clicked.
  auto* b = new PastilleCalliva(couleur, _doc.elems.at(index).couleur == couleur, parent);
  b->setObjectName(QStringLiteral("pastille") + QString::number(couleur, 16).toUpper());
  // The mask drops the alpha byte and the number is padded to six digits: 0xFF002060 is shown as
  // "#002060", while the object name keeps all eight digits, "pastilleFF002060".
  b->setToolTip(QStringLiteral("#%1").arg(couleur & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper());
  connect(b, &QAbstractButton::clicked, this, [this, index, couleur] { _changerCouleur(index, couleur); });
  return b;
}

// Typing only updates the document and the canvases, while the buttons lead to a new panel. That
// difference matters: rebuilding on each key would replace the field under the user's cursor.
QWidget* CallivaScreen::_controlesTexte(int index, QWidget* parent) {
  const calliva::Elem& e = _doc.elems.at(index);
  auto* w = new QWidget(parent);
  auto* col = disposition::colonne(w, {}, 4);
  auto* champ = new QPlainTextEdit(e.texte, w);
  champ->setObjectName(QStringLiteral("texteMention"));
  champ->setPlaceholderText(QStringLiteral("Texte (Entrée = nouvelle ligne)"));
  // Without this, Tab would insert a tab character and the keyboard could not leave the field with
  // it.
  champ->setTabChangesFocus(true);
  const int ligneH = champ->fontMetrics().lineSpacing();
  // The field grows with the text up to three lines, then scrolls. With a line spacing of 16 it is
  // 30 px high for one line and 62 px for three or more. Blocks are paragraphs: a long line that
  // merely wraps counts once.
  auto ajuster = [champ, ligneH] {
    const int n = std::clamp(int(champ->document()->blockCount()), 1, 3);
    champ->setFixedHeight(n * ligneH + 14);
  };
  ajuster();
  // Connected after the field has received its text, so building the panel does not count as an
  // edit.
  connect(champ, &QPlainTextEdit::textChanged, this, [this, index, champ, ajuster] {
    ajuster();
    _changerTexte(index, champ->toPlainText());
  });
  col->addWidget(champ);

  auto* ligne = disposition::ligne(6);
  // An element without a font of its own shows the document's default one, `_police`.
  auto* police = bouton::simple(QStringLiteral("Aa · ") + e.police.value_or(_police), w, "puce",
                                QStringLiteral("chipPolice"));
  connect(police, &QPushButton::clicked, this,
          [this] { lancerTache(_choisirPolice(), QStringLiteral("Choix de police")); });
  auto* taille = bouton::simple(QStringLiteral("%1 pt").arg(calliva::pointsAffiches(e.taille)), w, "puce",
                                QStringLiteral("chipTaille"));
  connect(taille, &QPushButton::clicked, this,
          [this, index] { lancerTache(_saisirTaille(index), QStringLiteral("Taille de police")); });
  auto petit = [w](const char* nom, const QString& texte, const QString& aide) {
    auto* b = bouton::outil(texte, aide, w, QString::fromLatin1(nom), "puce");
    b->setFixedSize(30, 30);
    return b;
  };
  auto* reduire = petit("reduireTaille", QStringLiteral("A−"), QStringLiteral("Réduire"));
  auto* agrandir = petit("agrandirTaille", QStringLiteral("A+"), QStringLiteral("Agrandir"));
  // The size is read at the moment of the click, not when the panel was built, so the step starts
  // from the current value.
  connect(reduire, &QToolButton::clicked, this,
          [this, index] { _changerTaille(index, calliva::tailleReduite(_doc.elems.at(index).taille)); });
  connect(agrandir, &QToolButton::clicked, this,
          [this, index] { _changerTaille(index, calliva::tailleAgrandie(_doc.elems.at(index).taille)); });
  // `_boutonStyle`: a 30 x 30 toggle.
  auto style = [&](const char* nom, const QString& lettre, bool actif, bool italique) {
    auto* b = petit(nom, lettre, italique ? QStringLiteral("Italique") : QStringLiteral("Gras"));
    // The state is set before the connection, and the handler listens to `clicked`, which only a
    // user action emits. `_basculerStyle` flips the value in the document and the new panel shows
    // the result.
    b->setCheckable(true);
    b->setChecked(actif);
    QFont f = b->font();
    f.setBold(!italique);
    f.setItalic(italique);
    b->setFont(f);
    connect(b, &QToolButton::clicked, this, [this, index, italique] { _basculerStyle(index, italique); });
    return b;
  };
  for (QWidget* x : std::initializer_list<QWidget*>{
           police, taille, reduire, agrandir, style("styleGras", QStringLiteral("B"), e.gras, false),
           style("styleItalique", QStringLiteral("I"), e.italique, true)})
    ligne->addWidget(x);
  ligne->addSpacing(6);
  // Colours offered for text, as opaque ARGB values.
  for (quint32 c : {0xFF000000u, 0xFF002060u, 0xFFC62828u, 0xFF1B7A3Du})
    ligne->addWidget(_pastille(index, c, w));
  ligne->addStretch();
  col->addLayout(ligne);
  // Delayed to the next turn of the event loop, when the panel has been placed in the bar. The
  // field is the context object, so the call is dropped if the panel is replaced first. A rebuild
  // for a selected mention thus ends with the cursor after its last character.
  QTimer::singleShot(0, champ, [champ] {
    champ->setFocus();
    champ->moveCursor(QTextCursor::End);
  });
  return w;
}

QWidget* CallivaScreen::_controlesCover(int index, QWidget* parent) {
  auto* w = new QWidget(parent);
  auto* ligne = disposition::ligne(w, {}, 6);
  ligne->addWidget(new QLabel(QStringLiteral("Couleur"), w));
  // White comes first here, unlike in the text panel: a mask hides what lies beneath it, and page
  // backgrounds are often white.
  for (quint32 c : {0xFFFFFFFFu, 0xFF000000u, 0xFF002060u, 0xFFC62828u})
    ligne->addWidget(_pastille(index, c, w));
  ligne->addStretch();
  auto* aide = libelle::simple(QStringLiteral("Coin ↘ = taille"), w, "discret");
  ligne->addWidget(aide);
  return w;
}

QWidget* CallivaScreen::_controlesSignature(int index, QWidget* parent) {
  const calliva::Elem& e = _doc.elems.at(index);
  auto* w = new QWidget(parent);
  auto* col = disposition::colonne(w, {}, 2);
  // QSlider handles integers only, so a real value is stored as a number of steps: the size, 0.1
  // to 0.7 by 0.001, runs from 100 to 700, and the contrast, 0.6 to 2.2 by 0.01, from 60 to 220.
  // Handlers multiply by the same step to get back; changing one means changing the other.
  auto curseur = [&](const char* nom, const QString& libelle, double min, double max, double valeur,
                     double pas, QHBoxLayout* dans) {
    auto* etiquette = new QLabel(libelle, w);
    etiquette->setMinimumWidth(80);
    dans->addWidget(etiquette);
    auto* s = new QSlider(Qt::Horizontal, w);
    s->setObjectName(QString::fromLatin1(nom));
    s->setRange(qRound(min / pas), qRound(max / pas));
    // A value outside the range is clamped for the slider alone; the element keeps its own until
    // the user moves the handle. Callers connect afterwards, so this call changes nothing in the
    // document.
    s->setValue(qRound(std::clamp(valeur, min, max) / pas));
    s->setMinimumWidth(140);
    dans->addWidget(s, 1);
    return s;
  };
  auto* l1 = new QHBoxLayout;
  auto* taille = curseur("curseurTaille", QStringLiteral("Taille"), 0.1, 0.7, e.largeur, 0.001, l1);
  // Applied while dragging. The refresh must keep the panel, otherwise the slider being held would
  // be destroyed in the middle of the gesture.
  connect(taille, &QSlider::valueChanged, this, [this, index](int v) {
    if (!elementValide(index)) return;
    _doc.elems[index].largeur = v * 0.001;
    rafraichir(false);
  });
  // Removing or restoring the background needs the original bytes, which `_importerSignature`
  // stores. Without them the checkbox and the two sliders below are left out.
  if (!e.brut.isNull()) {
    l1->addSpacing(12);
    l1->addWidget(new QLabel(QStringLiteral("Sans fond"), w));
    auto* sansFond = new QCheckBox(w);
    sansFond->setObjectName(QStringLiteral("interrupteurSansFond"));
    sansFond->setChecked(e.sansFond);
    // `clicked` rather than `toggled`: setting the state in code, as just above, must not start
    // the processing.
    connect(sansFond, &QCheckBox::clicked, this,
            [this, index] { lancerTache(_basculerFond(index), QStringLiteral("Fond de signature")); });
    l1->addWidget(sansFond);
  }
  col->addLayout(l1);
  if (!e.brut.isNull() && e.sansFond) {
    auto* l2 = new QHBoxLayout;
    auto* seuil = curseur("curseurSeuil", QStringLiteral("Seuil fond"), 120, 250, e.seuil, 1, l2);
    auto* l3 = new QHBoxLayout;
    auto* contraste =
        curseur("curseurContraste", QStringLiteral("Contraste"), 0.6, 2.2, e.contraste, 0.01, l3);
    // Moving these two sliders only records the value. The image is computed again when the handle
    // is released, so a drag starts one run instead of one per step.
    connect(seuil, &QSlider::valueChanged, this, [this, index](int v) {
      if (elementValide(index)) _doc.elems[index].seuil = v;
    });
    connect(contraste, &QSlider::valueChanged, this, [this, index](int v) {
      if (elementValide(index)) _doc.elems[index].contraste = v * 0.01;
    });
    for (QSlider* s : {seuil, contraste})
      connect(s, &QSlider::sliderReleased, this, [this, index] {
        lancerTache(_retraiterSignature(index), QStringLiteral("Fond de signature"));
      });
    col->addLayout(l2);
    col->addLayout(l3);
  }
  return w;
}

// ---- Refresh ----

bool CallivaScreen::elementValide(int index) const { return index >= 0 && index < _doc.elems.size(); }

// Goes from the display name kept in `_police` to the family name needed for drawing; an unknown
// name falls back to the first font of the catalogue.
QString CallivaScreen::familleDefaut() const { return calliva::policeDef(_police).famille; }

void CallivaScreen::afficherAvis(const QString& texte) { Avis::info(texte, 3000, window()); }

// Brings the widgets in line with the state; handlers call it after each change. With `panneau`
// true the selection panel is rebuilt in any case, which is needed when its labels or checks must
// change. With false it is rebuilt only if the selection differs, which preserves the focus and a
// drag in progress.
void CallivaScreen::rafraichir(bool panneau) {
  // A selection left over from a removed element is dropped first, since the code below uses it as
  // an index.
  if (_doc.selection && !elementValide(*_doc.selection)) _doc.selection.reset();
  const bool aPages = !_doc.pages.isEmpty();
  // The order of the tests matters. Fonts still loading win over everything; the waiting page
  // shows only for an operation with no page to display. With pages the editor stays visible even
  // when busy, under its veil.
  QWidget* vue = !_pret ? _preparation : (_occupe && !aPages) ? _attente : aPages ? _editeur : _accueil;
  _pile->setCurrentWidget(vue);
  _marqueSauve->setVisible(_sauve);
  // A range of 0 to 0 makes the bar animate without a value, until a first file is done. After
  // that, 19 files out of 76 give 0.25, thus 250 on the bar and "25 %" below.
  _barreProgres->setRange(0, _progres > 0 ? 1000 : 0);
  _barreProgres->setValue(qRound(_progres * 1000));
  _pourcentage->setText(QStringLiteral("%1 %").arg(qRound(_progres * 100)));
  if (!aPages) {
    // Without pages the canvases are emptied, so that they do not keep showing the previous
    // document the next time the editor opens.
    _edition->setDonnees(std::nullopt, {}, {}, std::nullopt, {});
    _apercuVue->setDonnees(std::nullopt, {}, {}, std::nullopt, {});
    if (_panneau) {
      _panneau->hide();
      _panneau->setParent(nullptr);
      _panneau->deleteLater();
      _panneau = nullptr;
    }
    // Forgetting what the panel was for makes the next selection build a new one, even if it has
    // the same index as the last.
    _panneauPour.reset();
    return;
  }
  // After a page was removed the current index may lie past the end. The list is not empty at this
  // point, so the upper bound is at least 0.
  _doc.pageCourante = std::clamp(_doc.pageCourante, 0, int(_doc.pages.size()) - 1);
  // Indexes into the full list, in list order. The canvases get the full list with them, so the
  // index they report back can be used on `_doc.elems` directly.
  QList<int> surPage;
  for (int i = 0; i < _doc.elems.size(); ++i)
    if (_doc.elems.at(i).page == _doc.pageCourante) surPage << i;
  const calliva::DocPage page = _doc.pages.at(_doc.pageCourante);
  _edition->setDonnees(page, _doc.elems, surPage, _doc.selection, familleDefaut());
  // The preview gets no selection, so it is not told which element is being edited.
  _apercuVue->setDonnees(page, _doc.elems, surPage, std::nullopt, familleDefaut());
  const int n = int(_doc.pages.size());
  _libellePage->setText(QStringLiteral("Page %1/%2").arg(_doc.pageCourante + 1).arg(n));
  _precedente->setEnabled(_doc.pageCourante >= 1);
  _suivante->setEnabled(_doc.pageCourante < n - 1);
  _avant->setEnabled(_doc.pageCourante >= 1);
  _apres->setEnabled(_doc.pageCourante < n - 1);
  // A document keeps at least one page, a rule that `_supprimerPage` also reports when the removal
  // is refused.
  _supprimerPageBouton->setEnabled(n >= 2);
  _voileOccupe->setVisible(_occupe);
  disposerCorps();
  // `_panneauPour` remembers which selection the present panel was built for. Both are optional,
  // so going from an element to none also differs and removes the panel.
  if (panneau || _doc.selection != _panneauPour) {
    if (_panneau) {
      // Out of the screen at once: a click inside it may still be running.
      _panneau->hide();
      // Without a parent the panel leaves the layout and no lookup by name finds it any more; the
      // deletion itself waits for the event loop.
      _panneau->setParent(nullptr);
      _panneau->deleteLater();
      _panneau = nullptr;
    }
    _panneauPour = _doc.selection;
    if (_doc.selection) {
      _panneau = _panneauSelection(*_doc.selection);
      _lignePanneau->addWidget(_panneau);
    }
  }
}

// Builds an empty sheet with its title. Callers append to its layout and then pass it to
// `montrerFeuilleCalliva`, which also deletes it; a sheet never shown would live as long as the
// screen.
QDialog* CallivaScreen::feuille(const QString& nom, const QString& titre) {
  auto* d = new QDialog(this);
  d->setObjectName(nom);
  d->setProperty("role", "feuille");
  d->setWindowTitle(titre);
  auto* col = disposition::colonne(d, {16, 12, 16, 16}, 6);
  auto* t = new QLabel(titre, d);
  t->setObjectName(QStringLiteral("titreFeuille"));
  QFont f = t->font();
  f.setWeight(QFont::DemiBold);
  f.setPixelSize(16);
  t->setFont(f);
  t->setWordWrap(true);
  col->addWidget(t);
  return d;
}

namespace {
// Opens a sheet at the bottom of the window and waits until it closes. The sheet is deleted only
// afterwards: the awaited signal is queued on it and dies with it.
QCoro::Task<int> montrerFeuilleCalliva(QPointer<QDialog> d, QWidget* fenetre, double hauteur = 0) {
  // The sheet is centred on the bottom edge of the window, at least 560 px wide or as wide as a
  // smaller window. `hauteur` is a share of the window's height, 0 meaning the natural size: in a
  // window of 1000 x 800, a sheet 560 wide with 0.6 is 480 high and sits 220 px from the left and
  // 320 px from the top.
  if (fenetre) {
    d->setMinimumWidth(std::min(560, fenetre->width()));
    d->adjustSize();
    if (hauteur > 0) d->resize(d->width(), int(fenetre->height() * hauteur));
    d->move(
        fenetre->mapToGlobal(QPoint((fenetre->width() - d->width()) / 2, fenetre->height() - d->height())));
  }
  poserVoile(d);
  // `open` returns at once, and the wait is done by the coroutine, so the event loop keeps
  // running.
  d->open();
  const int r = co_await qCoro(d.data(), &QDialog::finished);
  // The pointer is tested because the sheet may have been destroyed with its parent during the
  // wait.
  if (d) d->deleteLater();
  co_return r;
}

// Adds a row to the sheet's layout, so the order of the calls is the order on screen. The caller
// connects the click and closes the sheet itself.
QPushButton* entreeFeuilleCalliva(QDialog* d, const char* nom, const QIcon& icone, const QString& texte) {
  auto* b = new QPushButton(icone, texte, d);
  b->setObjectName(QString::fromLatin1(nom));
  b->setProperty("role", "lien");
  b->setIconSize(QSize(20, 20));
  b->setMinimumHeight(40);
  d->layout()->addWidget(b);
  return b;
}
}  // namespace

// ---- Fonts ----

QCoro::Task<> CallivaScreen::_precharger() {
  // The coroutine can resume after the screen was closed. The guarded pointer then reads null, and
  // members may be used only after testing it; the same pattern follows each wait in the methods
  // below.
  QPointer<CallivaScreen> self(this);
  const QStringList fichiers = calliva::fichiersCatalogue();
  int faits = 0;
  // One file at a time, each awaited before the next starts, so the progress moves evenly and the
  // interface stays responsive.
  for (const QString& f : fichiers) {
    const bool ok = co_await callivaTravaux::chargerPolice(f);
    if (!self) co_return;
    // A file that fails does not stop the preparation. It still counts as done, so the progress
    // reaches 100 %, and one notice at the end covers all the failures.
    if (!ok) _horsLigne = true;
    _progres = double(++faits) / double(fichiers.size());
    rafraichir(false);
  }
  // Each file registered its family for the screen as it loaded: nothing more to fetch.
  _pret = true;
  // The full refresh leaves the preparation page for the home page.
  rafraichir();
  if (_horsLigne) afficherAvis(kHorsLigneCalliva);
  Q_EMIT prepare();
}

// ---- Import ----

QCoro::Task<> CallivaScreen::_importerPdf() {
  if (_occupe) co_return;
  QPointer<CallivaScreen> self(this);
  // Set before the file dialog opens, so that a second import or an autosave cannot start while
  // the user is choosing. Each way out that leaves the screen alive must clear it again, the
  // cancelled dialog included.
  _occupe = true;
  rafraichir(false);
  const QString chemin = co_await editeurSysteme::choisirPdf(this);
  if (!self) co_return;
  if (chemin.isEmpty()) {
    _occupe = false;
    rafraichir(false);
    co_return;
  }
  const callivaTravaux::PagesLues lu = co_await callivaTravaux::lirePdf(chemin);
  if (!self) co_return;
  // Either failure only shows a notice: the document that was open stays as it was.
  if (!lu.ok) {
    afficherAvis(QStringLiteral("Import PDF impossible."));
  } else if (lu.pages.isEmpty()) {
    afficherAvis(QStringLiteral("Aucune page à afficher."));
  } else {
    const QFileInfo info(chemin);
    _dossier = info.absolutePath();
    // The output goes beside the source under a free name, "contrat.pdf" giving
    // "contrat_calliva.pdf". The name is chosen once per import: later autosaves and exports
    // replace that same file, and the source is not written to.
    _sortie = nomLibreCalliva(info.absoluteDir(), info.completeBaseName());
    _doc.pages = lu.pages;
    // Elements refer to their page by its number, so those of the previous document would land on
    // the new pages.
    _doc.elems.clear();
    _doc.pageCourante = 0;
    _doc.selection.reset();
    _demarrerAutosave();
  }
  _occupe = false;
  rafraichir();
}

QCoro::Task<> CallivaScreen::_importerImage() {
  if (_occupe) co_return;
  QPointer<CallivaScreen> self(this);
  const QString chemin = co_await selecteurImage::choisir(this);
  // An empty path is a cancelled choice and needs no message.
  if (!self || chemin.isEmpty()) co_return;
  const callivaTravaux::ImageLue r = co_await callivaTravaux::lireImage(chemin);
  if (!self) co_return;
  if (!r.lu) {
    afficherAvis(QStringLiteral("Import impossible."));
    co_return;
  }
  if (!r.page) {
    afficherAvis(QStringLiteral("Image illisible."));
    co_return;
  }
  // An image gives no output path. The first export picks one in the documents folder, and until
  // then `_autosauver` has nowhere to write and returns at once.
  _dossier.reset();
  _sortie.reset();
  _doc.pages = {*r.page};
  _doc.elems.clear();
  _doc.pageCourante = 0;
  _doc.selection.reset();
  // Restarts the full delay, so the new document does not inherit what was left of the previous
  // one's.
  _demarrerAutosave();
  rafraichir();
}

// Returns to the home page by emptying the document. The autosave timer goes on, but its handler
// does nothing without pages. The last folder stays known, so it can still be opened from the
// menu.
void CallivaScreen::_nouveauDocument() {
  _doc.pages.clear();
  _doc.elems.clear();
  _doc.selection.reset();
  rafraichir();
}

void CallivaScreen::_ouvrirDossier() {
  // The folder of the imported PDF comes first, then that of the exported file; with neither,
  // there is nothing to open yet.
  const QString dossier = _dossier ? *_dossier : _sortie ? QFileInfo(*_sortie).absolutePath() : QString();
  if (dossier.isEmpty()) {
    afficherAvis(QStringLiteral("Aucun dossier : exportez d'abord le document."));
    return;
  }
  editeurSysteme::ouvrir(dossier);
}

// ---- Direct manipulation ----

void CallivaScreen::_selectionner(int index) {
  if (!elementValide(index)) return;
  _doc.selection = index;
  // Enough to change panels, since `rafraichir` notices a different selection. Clicking the
  // element already selected keeps its panel, and the text field with its cursor.
  rafraichir(false);
}

void CallivaScreen::_deplacer(int index, double dx, double dy) {
  if (!elementValide(index)) return;
  calliva::deplacer(_doc.elems[index], dx, dy);
  // Called repeatedly during a drag, hence the light refresh that keeps the panel.
  rafraichir(false);
}

void CallivaScreen::_redimensionner(int index, double dx, double dy) {
  if (!elementValide(index)) return;
  calliva::redimensionner(_doc.elems[index], dx, dy);
  rafraichir(false);
}

// ---- Tools ----

void CallivaScreen::_changerPage(int delta) {
  calliva::changerPage(_doc, delta);
  // The index is brought within the document again during this refresh, and the arrows are
  // updated.
  rafraichir();
}

// The new element goes to the end of the list and is selected, which opens its panel. Leaving the
// preview matters in a narrow window, where the editable pane would otherwise stay hidden.
void CallivaScreen::_ajouterMention() {
  if (_doc.pages.isEmpty()) return afficherAvis(kImportezDabord);
  _doc.elems.append(calliva::nouvelleMention(_doc.pageCourante));
  _doc.selection = int(_doc.elems.size()) - 1;
  _apercu = false;
  rafraichir();
}

// Follows the same path as a mention. Elements are handed to the canvases in list order, so a mask
// comes after those already present.
void CallivaScreen::_ajouterMasque() {
  if (_doc.pages.isEmpty()) return afficherAvis(kImportezDabord);
  _doc.elems.append(calliva::nouveauMasque(_doc.pageCourante));
  _doc.selection = int(_doc.elems.size()) - 1;
  _apercu = false;
  rafraichir();
}

// Removing an element shifts the indexes of those after it. The selection is cleared in the same
// step, so it cannot point to the neighbour that took its place.
void CallivaScreen::_supprimerSelection() {
  if (!_doc.selection || !elementValide(*_doc.selection)) return;
  _doc.elems.removeAt(*_doc.selection);
  _doc.selection.reset();
  rafraichir();
}

void CallivaScreen::_supprimerPage() {
  // The document is left unchanged when this returns false. The button is already disabled for a
  // single page, so the message is a second barrier.
  if (!calliva::supprimerPage(_doc))
    return afficherAvis(QStringLiteral("Le document doit garder au moins une page."));
  rafraichir();
}

void CallivaScreen::_deplacerPage(int delta) {
  // Nothing is redrawn when the page could not move, for example at either end.
  if (calliva::deplacerPage(_doc, delta)) rafraichir();
}

QCoro::Task<> CallivaScreen::_pivoterPage() {
  if (_doc.pages.isEmpty() || _occupe) co_return;
  QPointer<CallivaScreen> self(this);
  // The page number is noted before the wait, and the result goes to that page even if the user
  // has moved to another one meanwhile.
  const int ici = _doc.pageCourante;
  const calliva::DocPage page = _doc.pages.at(ici);
  _occupe = true;
  rafraichir(false);
  const std::optional<calliva::DocPage> tournee = co_await callivaTravaux::pivoter(page);
  if (!self) co_return;
  // The list is checked again because the document may have been emptied during the wait. Page and
  // elements turn together or not at all; turning one alone would separate the mentions from the
  // places they mark.
  if (tournee && ici < _doc.pages.size()) {
    _doc.pages[ici] = *tournee;
    calliva::pivoterElements(_doc.elems, ici);
  }
  _occupe = false;
  rafraichir();
}

void CallivaScreen::_changerTaille(int index, double taille) {
  if (!elementValide(index)) return;
  _doc.elems[index].taille = taille;
  // A full refresh, because the size is also written on a button of the panel.
  rafraichir();
}

void CallivaScreen::_basculerStyle(int index, bool italique) {
  if (!elementValide(index)) return;
  // A reference to the chosen flag, so that one method serves both the bold and the italic
  // buttons.
  bool& v = italique ? _doc.elems[index].italique : _doc.elems[index].gras;
  v = !v;
  rafraichir();
}

void CallivaScreen::_changerCouleur(int index, quint32 couleur) {
  if (!elementValide(index)) return;
  _doc.elems[index].couleur = couleur;
  rafraichir();
}

void CallivaScreen::_changerTexte(int index, const QString& texte) {
  if (!elementValide(index)) return;
  _doc.elems[index].texte = texte;
  // The panel must survive here: this runs from the text field's own change signal, while the user
  // is typing.
  rafraichir(false);
}

QCoro::Task<> CallivaScreen::_saisirTaille(int index) {
  if (!elementValide(index)) co_return;
  QPointer<CallivaScreen> self(this);
  QPointer<QDialog> d = new QDialog(this);
  d->setObjectName(QStringLiteral("dialogueTaille"));
  d->setWindowTitle(QStringLiteral("Taille de police"));
  auto* col = new QVBoxLayout(d);
  auto* titre = libelle::simple(QStringLiteral("Taille de police"), d, "titre");
  col->addWidget(titre);
  auto* ligne = new QHBoxLayout;
  // The field starts with the size in points as displayed, not with the value stored in the
  // element, and is selected so that typing replaces it.
  auto* champ = new QLineEdit(QString::number(calliva::pointsAffiches(_doc.elems.at(index).taille)), d);
  champ->setObjectName(QStringLiteral("champTaille"));
  champ->selectAll();
  ligne->addWidget(champ, 1);
  ligne->addWidget(new QLabel(QStringLiteral("pt"), d));
  col->addLayout(ligne);
  auto* boutons = new QHBoxLayout;
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annulerTaille"));
  auto* ok = bouton::simple(QStringLiteral("OK"), d, "primaire", QStringLiteral("okTaille"));
  boutons->addStretch();
  boutons->addWidget(annuler);
  boutons->addWidget(ok);
  col->addLayout(boutons);
  connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  connect(ok, &QPushButton::clicked, d, &QDialog::accept);
  connect(champ, &QLineEdit::returnPressed, d, &QDialog::accept);
  clavier::premierFocus(d, champ);
  d->setMinimumWidth(300);
  poserVoile(d);
  QString texte;
  // The text is copied when the dialog is accepted, before its deletion is requested. The
  // reference to `texte` is valid because the suspended coroutine keeps its local variables during
  // the wait.
  connect(d, &QDialog::accepted, d, [&texte, champ] { texte = champ->text(); });
  d->open();
  champ->setFocus();
  Q_EMIT dialogueOuvert(d);
  // The signal hands the dialog to listeners, which may close or destroy it, so the pointer is
  // tested before the wait is set up.
  if (!d) co_return;
  const int r = co_await qCoro(d.data(), &QDialog::finished);
  if (d) d->deleteLater();
  if (!self || r != QDialog::Accepted) co_return;
  // An entry that `tailleSaisie` refuses leaves the size as it was. `_changerTaille` checks the
  // index again, since the element may have gone while the dialog was open.
  if (const auto t = calliva::tailleSaisie(texte)) _changerTaille(index, *t);
}

// Works in up to two steps: a sheet to pick the font, then, if a mention is selected, another to
// choose between all the mentions and this one. Closing either sheet without a choice changes
// nothing.
QCoro::Task<> CallivaScreen::_choisirPolice() {
  QPointer<CallivaScreen> self(this);
  QPointer<QDialog> d = feuille(QStringLiteral("feuillePolices"), QStringLiteral("Choisir une police"));
  auto* defile = defilement::zone(d);
  auto* liste = new QWidget(defile);
  auto* col = disposition::colonne(liste, {}, 0);
  QString choisi;
  for (const calliva::PoliceDef& p : calliva::catalogue()) {
    auto* b = new QPushButton(liste);
    b->setObjectName(QStringLiteral("police_") + p.libelle);
    b->setProperty("role", "lien");
    b->setMinimumHeight(40);
    auto* l = disposition::ligne(b, {12, 0, 12, 0});
    auto* nom = new QLabel(p.libelle, b);
    // Each name is drawn in its own font, which works because preloading registered the families
    // beforehand.
    QFont f(p.famille);
    f.setPixelSize(16);
    nom->setFont(f);
    // The labels lie on top of the button; without this they could take the mouse events and the
    // row would not react to a click on its text.
    nom->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->addWidget(nom);
    l->addStretch();
    if (p.libelle == _police)
      l->addWidget(iconeLabelCalliva(iconeCalliva(IconeCalliva::coche, marineOuLien), 20, b));
    const QString libelle = p.libelle;
    // Clicking a row both records the choice and closes the sheet. `choisi` is captured by
    // reference and lives in the coroutine, which is waiting at that time.
    connect(b, &QPushButton::clicked, d, [d, &choisi, libelle] {
      choisi = libelle;
      d->accept();
    });
    col->addWidget(b);
  }
  defile->setWidget(liste);
  d->layout()->addWidget(defile);
  // A QCoro task starts running as soon as it is called, so the sheet is already open when the
  // signal is emitted. The wait comes afterwards; awaiting directly would delay the signal until
  // the sheet was closed.
  const auto attente = montrerFeuilleCalliva(d, window(), 0.6);
  Q_EMIT dialogueOuvert(d);
  co_await attente;
  if (!self || choisi.isEmpty()) co_return;

  // Evaluated after the sheet has closed, so it reflects the selection of that moment.
  const bool mention = _doc.selection && elementValide(*_doc.selection) &&
                       _doc.elems.at(*_doc.selection).type == QLatin1String("text");
  if (!mention) {
    // Without a selected mention the choice becomes the default font. Mentions that carry their
    // own font keep it; the others follow.
    _police = choisi;
    rafraichir();
    co_return;
  }
  QPointer<QDialog> d2 = feuille(QStringLiteral("feuilleAppliquerPolice"),
                                 QStringLiteral("Appliquer « ") + choisi + QStringLiteral(" » à :"));
  QString portee;
  auto* toutes =
      entreeFeuilleCalliva(d2, "appliquerToutes", iconeCalliva(IconeCalliva::document, marineOuLien),
                           QStringLiteral("Toutes les mentions"));
  auto* seul = entreeFeuilleCalliva(d2, "appliquerElement", iconeCalliva(IconeCalliva::mention, marineOuLien),
                                    QStringLiteral("Cet élément seulement"));
  connect(toutes, &QPushButton::clicked, d2, [d2, &portee] {
    portee = QStringLiteral("toutes");
    d2->accept();
  });
  connect(seul, &QPushButton::clicked, d2, [d2, &portee] {
    portee = QStringLiteral("seul");
    d2->accept();
  });
  const auto attente2 = montrerFeuilleCalliva(d2, window());
  Q_EMIT dialogueOuvert(d2);
  co_await attente2;
  if (!self || portee.isEmpty()) co_return;
  if (portee == QLatin1String("toutes")) {
    // Changing the default is not enough to reach each mention, so their own fonts are cleared as
    // well and they all follow `_police` again.
    _police = choisi;
    for (calliva::Elem& e : _doc.elems)
      if (e.type == QLatin1String("text")) e.police.reset();
  } else if (_doc.selection && elementValide(*_doc.selection)) {
    // Only the selected mention gets a font of its own; the default stays as it was.
    _doc.elems[*_doc.selection].police = choisi;
  }
  rafraichir();
}

// ---- Signatures and zones ----

QCoro::Task<> CallivaScreen::_dessinerSignature() {
  if (_doc.pages.isEmpty()) co_return afficherAvis(kImportezDabord);
  QPointer<CallivaScreen> self(this);
  QPointer<CallivaSignaturePad> pad = new CallivaSignaturePad(this);
  poserVoile(pad);
  QByteArray png;
  // The drawing is fetched on acceptance, while the pad still exists. A cancelled pad leaves `png`
  // empty, and nothing is added.
  connect(pad, &QDialog::accepted, pad, [&png, p = pad.data()] { png = p->resultat(); });
  pad->open();
  Q_EMIT dialogueOuvert(pad);
  if (!pad) co_return;
  co_await qCoro(pad.data(), &QDialog::finished);
  if (pad) pad->deleteLater();
  // The pages are tested a second time: the document may have been emptied while the pad was open.
  if (!self || png.isEmpty() || _doc.pages.isEmpty()) co_return;
  _doc.elems.append(calliva::nouvelleSignature(_doc.pageCourante, png));
  _doc.selection = int(_doc.elems.size()) - 1;
  rafraichir();
}

QCoro::Task<> CallivaScreen::_importerSignature() {
  if (_doc.pages.isEmpty()) co_return afficherAvis(kImportezDabord);
  QPointer<CallivaScreen> self(this);
  const QString chemin = co_await selecteurImage::choisir(this);
  if (!self || chemin.isEmpty()) co_return;
  const callivaTravaux::SignatureLue r = co_await callivaTravaux::lireSignature(chemin);
  if (!self) co_return;
  if (!r.lu || _doc.pages.isEmpty())
    co_return afficherAvis(QStringLiteral("Import de signature impossible."));
  // If removing the background gave nothing, the original image is used and `sansFond` is false,
  // so the checkbox tells the truth about what is shown.
  calliva::Elem e = calliva::nouvelleSignature(_doc.pageCourante, r.traite.value_or(r.brut));
  // Kept beside the displayed image, so that the background can be restored, or removed again with
  // other settings, without reading the file a second time.
  e.brut = r.brut;
  e.sansFond = r.traite.has_value();
  _doc.elems.append(e);
  _doc.selection = int(_doc.elems.size()) - 1;
  rafraichir();
}

QCoro::Task<> CallivaScreen::_basculerFond(int index) {
  if (!elementValide(index) || _doc.elems.at(index).brut.isNull() || _occupe) {
    // The click has already changed the checkbox on screen. When the request cannot be honoured,
    // the rebuilt panel puts it back to the state stored in the element.
    rafraichir();
    co_return;
  }
  QPointer<CallivaScreen> self(this);
  const calliva::Elem e = _doc.elems.at(index);
  const bool voulu = !e.sansFond;
  _occupe = true;
  rafraichir(false);
  // Starts with the original bytes: putting the background back needs no computation, and only its
  // removal goes through the worker.
  std::optional<QByteArray> octets(e.brut);
  if (voulu) octets = co_await callivaTravaux::traiter(e.brut, e.seuil, e.contraste);
  if (!self) co_return;
  // After the wait the index may designate another element. Comparing the address of the original
  // bytes tells whether it is still the same signature, as Qt's byte arrays share their buffer
  // when copied; the copy held in `e` keeps that buffer alive, so the address cannot have been
  // reused.
  if (octets && elementValide(index) && _doc.elems.at(index).brut.constData() == e.brut.constData()) {
    _doc.elems[index].image = *octets;
    // Image and flag change together, and only on success; a failed run leaves both as they were.
    _doc.elems[index].sansFond = voulu;
  }
  _occupe = false;
  rafraichir();
}

QCoro::Task<> CallivaScreen::_retraiterSignature(int index) {
  if (!elementValide(index) || _doc.elems.at(index).brut.isNull() || !_doc.elems.at(index).sansFond ||
      _occupe)
    co_return;
  QPointer<CallivaScreen> self(this);
  // This copy holds the threshold and contrast reached when the handle was released; they are the
  // settings used for the whole run.
  const calliva::Elem e = _doc.elems.at(index);
  _occupe = true;
  rafraichir(false);
  const std::optional<QByteArray> octets = co_await callivaTravaux::traiter(e.brut, e.seuil, e.contraste);
  if (!self) co_return;
  // Same identity test as in `_basculerFond`. Without a result the previous image stays.
  if (octets && elementValide(index) && _doc.elems.at(index).brut.constData() == e.brut.constData())
    _doc.elems[index].image = *octets;
  _occupe = false;
  // The panel is kept, so both sliders stay where the user left them and keep the focus.
  rafraichir(false);
}

QCoro::Task<> CallivaScreen::_dupliquerZone() {
  if (_doc.pages.isEmpty()) co_return afficherAvis(kImportezDabord);
  if (_occupe) co_return;
  QPointer<CallivaScreen> self(this);
  const int ici = _doc.pageCourante;
  // The zone is cut from this copy, the very page shown in the selector, whatever happens to the
  // document while the dialog is open.
  const calliva::DocPage page = _doc.pages.at(ici);
  QPointer<CallivaZoneSelector> d = new CallivaZoneSelector(page.image, page.ratio, this);
  poserVoile(d);
  std::optional<QRectF> zone;
  // Stays empty when the dialog is cancelled, which ends the operation below without a message.
  connect(d, &QDialog::accepted, d, [&zone, z = d.data()] { zone = z->resultat(); });
  d->open();
  Q_EMIT dialogueOuvert(d);
  if (!d) co_return;
  co_await qCoro(d.data(), &QDialog::finished);
  if (d) d->deleteLater();
  if (!self || !zone) co_return;
  // Busy only from here on: while the user draws the rectangle no work is running, and an autosave
  // may still take place.
  _occupe = true;
  rafraichir(false);
  const QRectF r = *zone;
  const callivaTravaux::ZoneCoupee c = co_await callivaTravaux::couper(page.image, r);
  if (!self) co_return;
  _occupe = false;
  if (c.echec) {
    afficherAvis(QStringLiteral("Duplication impossible."));
  } else if (c.png && ici < _doc.pages.size()) {
    // The copy goes on the page it was cut from, even if another is now displayed, and its width
    // comes from the rectangle drawn.
    _doc.elems.append(calliva::nouvelleZone(ici, r.width(), *c.png));
    _doc.selection = int(_doc.elems.size()) - 1;
  }
  rafraichir();
}

// ---- PDF, export and autosave ----

QCoro::Task<QByteArray> CallivaScreen::_construirePdf() {
  // Document and font are copied before the wait, so the PDF shows one consistent state even if
  // edits go on during the build.
  const calliva::Document doc = _doc;
  const QString police = _police;
  const QByteArray pdf = co_await callivaTravaux::construire(doc, police);
  // The worker reports failure as an empty array; here it becomes an exception, so callers never
  // receive an empty PDF to write over a file.
  if (pdf.isEmpty()) throw std::runtime_error("Export impossible.");
  co_return pdf;
}

QCoro::Task<QString> CallivaScreen::_ecrireFichier(QByteArray octets) {
  if (!_sortie) {
    // Reached when no path is set, as after importing an image. The folder of the last PDF is used
    // if known, the documents folder otherwise.
    const QDir dossier(_dossier ? *_dossier : chemins::dossierDocuments());
    // The clock names the file; a millisecond already taken gives the next one.
    qint64 ms = QDateTime::currentMSecsSinceEpoch();
    while (QFileInfo::exists(dossier.filePath(QStringLiteral("calliva_%1.pdf").arg(ms)))) ++ms;
    // Remembered for the document, so further exports replace this file instead of adding new
    // ones, and autosave can begin.
    _sortie = dossier.filePath(QStringLiteral("calliva_%1.pdf").arg(ms));
  }
  const QString chemin = *_sortie;
  const bool ok = co_await callivaTravaux::ecrire(chemin, octets);
  // The caller decides what to show: `_optionsPdf` still offers the PDF for sharing.
  if (!ok) throw std::runtime_error("Écriture impossible.");
  co_return chemin;
}

void CallivaScreen::_demarrerAutosave() {
  // A single timer serves the screen for its whole life. Creating it once also keeps one
  // connection, where a second would run two autosaves at each tick.
  if (!_autosave) {
    _autosave = new QTimer(this);
    connect(_autosave, &QTimer::timeout, this,
            [this] { lancerTache(_autosauver(), QStringLiteral("Autosave")); });
  }
  // Restarted at each import, so the first autosave of a document comes a full delay after it was
  // opened.
  _autosave->stop();
  _autosave->start(delaiAutosaveCalliva());
}

QCoro::Task<> CallivaScreen::_autosauver() {
  // Skipped while a long operation runs, without a page, or as long as no output file is known.
  // The timer repeats, so the next tick tries again.
  if (_occupe || _doc.pages.isEmpty() || !_sortie) co_return;
  QPointer<CallivaScreen> self(this);
  // The file of the document being built, even if another is imported meanwhile.
  const QString chemin = *_sortie;
  QByteArray pdf;
  try {
    pdf = co_await _construirePdf();
  } catch (...) {
    // Autosave gives up quietly: no notice interrupts the user, and the next tick makes another
    // attempt.
    co_return;
  }
  // An export or another long operation started meanwhile (it has the file), or the document went.
  if (!self || _occupe || _doc.pages.isEmpty() || _sortie != chemin) co_return;
  // `_occupe` is not set during an autosave, so there is no veil and editing goes on.
  const bool ok = co_await callivaTravaux::ecrire(chemin, pdf);
  if (!self || !ok) co_return;
  _sauve = true;
  rafraichir(false);
  // The screen is the context object: if it is destroyed within the delay, the call is dropped and
  // does not touch freed memory.
  QTimer::singleShot(delaiMarqueCalliva(), this, [this] {
    _sauve = false;
    rafraichir(false);
  });
}

QCoro::Task<> CallivaScreen::_exporter() {
  if (_doc.pages.isEmpty() || _occupe) co_return;
  QPointer<CallivaScreen> self(this);
  // Set until the end of the export. An autosave whose build finishes during that time sees it and
  // leaves the file alone.
  _occupe = true;
  rafraichir(false);
  QByteArray pdf;
  try {
    pdf = co_await _construirePdf();
  } catch (...) {
    // An empty document: "Export impossible." below.
  }
  if (!self) co_return;
  if (pdf.isEmpty()) {
    afficherAvis(QStringLiteral("Export impossible."));
  } else {
    // Waits until the sheet is closed, so the editor stays busy, under its veil, while the options
    // are offered.
    co_await _optionsPdf(pdf);
    if (!self) co_return;
  }
  _occupe = false;
  rafraichir(false);
}

QCoro::Task<> CallivaScreen::_optionsPdf(QByteArray octets) {
  QPointer<CallivaScreen> self(this);
  // An empty path later means that nothing was written: the sheet is then titled "Document prêt"
  // and offers sharing alone.
  QString chemin;
  try {
    chemin = co_await _ecrireFichier(octets);
  } catch (...) {
    // The failure goes to the log only. The PDF is still in memory, so the sheet opens all the
    // same.
    qWarning().noquote() << QStringLiteral("Document non enregistré : ") +
                                texteErreurCourante(std::current_exception());
  }
  if (!self) co_return;
  QPointer<QDialog> d =
      feuille(QStringLiteral("feuilleExport"),
              chemin.isEmpty() ? QStringLiteral("Document prêt")
                               : QStringLiteral("Enregistré : ") + QFileInfo(chemin).fileName());
  if (!chemin.isEmpty()) {
    auto* ouvrir = entreeFeuilleCalliva(d, "ouvrirPdf", iconeDocument(IconeDocument::pdf, marineOuLien),
                                        QStringLiteral("Ouvrir le PDF"));
    auto* dossier =
        entreeFeuilleCalliva(d, "ouvrirDossierExport", iconeCalliva(IconeCalliva::document, marineOuLien),
                             QStringLiteral("Ouvrir le dossier"));
    // The lambdas hold their own copies of the path, and the sheet is closed before the file or
    // its folder is opened.
    connect(ouvrir, &QPushButton::clicked, d, [d, chemin] {
      d->close();
      editeurSysteme::ouvrir(chemin);
    });
    connect(dossier, &QPushButton::clicked, d, [d, chemin] {
      d->close();
      editeurSysteme::ouvrir(QFileInfo(chemin).absolutePath());
    });
  }
  auto* partager = entreeFeuilleCalliva(
      d, "partagerExport", iconeDocument(IconeDocument::partager, marineOuLien), QStringLiteral("Partager"));
  // The bytes are captured by value, so sharing does not depend on the file written above and
  // works even when that write failed.
  connect(partager, &QPushButton::clicked, d, [d, octets] {
    d->close();
    // The share takes a file: a copy named "calliva.pdf" in a folder of its own.
    QTemporaryDir dossier(QDir(fichiersTemporaires::dossier()).filePath(QStringLiteral("partage-XXXXXX")));
    // The folder must outlive this function, because the receiving program may read the file
    // later; with automatic removal it would vanish when the lambda ends.
    dossier.setAutoRemove(false);
    const QString fichier = QDir(dossier.path()).filePath(QStringLiteral("calliva.pdf"));
    try {
      ecrireAtomiqueCalliva(fichier, octets);
      partage::partagerCopie(fichier, QStringLiteral("calliva.pdf"), QString());
    } catch (...) {
      Avis::erreur(QStringLiteral("Partage impossible."));
    }
  });
  // Opens the sheet at once, as in `_choisirPolice`, and is awaited only after listeners have been
  // told of it.
  const auto attente = montrerFeuilleCalliva(d, window());
  Q_EMIT dialogueOuvert(d);
  co_await attente;
}
