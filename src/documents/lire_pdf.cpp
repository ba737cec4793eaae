/*
 * Shows a PDF file with page navigation, zoom, sharing and printing. The constructor builds the
 * widgets and starts the loading task, which ends in either the loaded or the error state and can
 * be run again by the retry button. Page, scale and state live in members; each action changes
 * them, passes the change to the drawing surface when needed, then calls one refresh function that
 * derives every label, visibility and enabled flag from them. Printing and sharing work from the
 * file's path, not from the loaded document.
 */
#include "documents/lire_pdf.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/taches.h"
#include "documents/elements_documents.h"
#include "documents/surface_pdf.h"
#include "impression/impression_routee.h"
#include "ui/anneau.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/partage.h"
#include "ui/police.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace {
// The part of the pages read so far: brand blue on grey.
class LigneProgressionPdf : public QWidget {
 public:
  explicit LigneProgressionPdf(QWidget* parent) : QWidget(parent) { setFixedHeight(3); }
  void setFraction(double f) {
    // The clamp keeps the bar within the widget whatever fraction is given.
    _fraction = std::clamp(f, 0.0, 1.0);
    update();
  }
  double fraction() const { return _fraction; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xE0, 0xE0, 0xE0));
    p.fillRect(QRectF(0, 0, width() * _fraction, height()), theme::accent());
  }

 private:
  double _fraction = 0;
};

// The grey page background, a shade darker in the dark theme.
class FondPagesPdf : public QStackedWidget {
 public:
  using QStackedWidget::QStackedWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), theme::estSombre() ? theme::fondSecondaire() : QColor(0xD6, 0xD6, 0xD6));
  }
};

// The texts end up on the error page. Error values without a case of their own share the last,
// general text.
QString texteErreurDocumentPdf(QPdfDocument::Error e) {
  switch (e) {
    case QPdfDocument::Error::FileNotFound:
      return QStringLiteral("Fichier introuvable");
    case QPdfDocument::Error::InvalidFileFormat:
      return QStringLiteral("Format de fichier non valide");
    case QPdfDocument::Error::IncorrectPassword:
      return QStringLiteral("Document protégé par un mot de passe");
    case QPdfDocument::Error::UnsupportedSecurityScheme:
      return QStringLiteral("Protection du document non prise en charge");
    case QPdfDocument::Error::DataNotYetAvailable:
      return QStringLiteral("Document incomplet");
    default:
      return QStringLiteral("Erreur inconnue");
  }
}

// The file as it stands, read again at each call, whatever page format is asked.
QCoro::Task<QByteArray> lireFichierPdf(QString chemin) {
  // The path is a by-value parameter, so the coroutine keeps its own copy and does not depend on
  // the caller's string. A failure to open is thrown and reaches whoever awaits the task.
  QFile f(chemin);
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error(f.errorString().toStdString());
  co_return f.readAll();
}

ConstructeurPdf constructeurFichierPdf(const QString& chemin) {
  // The requested format is ignored because the file's pages are already laid out. Only the path
  // is captured, so the builder can outlive the viewer and be called several times.
  return [chemin](FormatPdf) { return lireFichierPdf(chemin); };
}

QToolButton* boutonPiedPdf(QWidget* parent, const char* nom, IconeDocument icone, const QString& aide) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(nom));
  // The colour is a function rather than a value, so the accent is looked up when the icon is
  // painted.
  b->setIcon(iconeDocument(icone, [] { return theme::accent(); }));
  b->setIconSize(QSize(24, 24));
  b->setToolTip(aide);
  b->setAccessibleName(aide);
  b->setProperty("role", "icone");
  return b;
}
}  // namespace

QString LirePDF::nomFichier(const QString& chemin) {
  QString c = chemin;
  // Backslashes are unified first so that one split handles both kinds of path: C:\docs\plan.pdf
  // becomes C:/docs/plan.pdf and gives plan.pdf. A path ending in a separator gives an empty name.
  c.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return c.section(QLatin1Char('/'), -1);
}

LirePDF::LirePDF(const QString& chemin, QWidget* parent) : QWidget(parent), _chemin(chemin) {
  setObjectName(QStringLiteral("LirePDF"));
  auto* racine = disposition::colonne(this, {}, 0);

  auto barre = elementsDocuments::barre(this, nomFichier(chemin));
  barre.titre->setObjectName(QStringLiteral("titrePdf"));
  connect(barre.retour, &QToolButton::clicked, this, [this] { elementsDocuments::retour(this); });
  _compteur = new QLabel(barre.cadre);
  _compteur->setObjectName(QStringLiteral("compteurPdf"));
  barre.ligne->addWidget(_compteur);
  barre.ligne->addSpacing(8);
  _zoomArriere = elementsDocuments::bouton(barre.cadre, QStringLiteral("zoomArriere"),
                                           IconeDocument::zoomMoins, QStringLiteral("Zoom arrière"));
  _pourcentage = new QLabel(barre.cadre);
  _pourcentage->setObjectName(QStringLiteral("pourcentageZoom"));
  _pourcentage->setMinimumWidth(44);
  _pourcentage->setAlignment(Qt::AlignCenter);
  _zoomAvant = elementsDocuments::bouton(barre.cadre, QStringLiteral("zoomAvant"), IconeDocument::zoomPlus,
                                         QStringLiteral("Zoom avant"));
  _reinitialiser = elementsDocuments::bouton(barre.cadre, QStringLiteral("reinitialiserZoom"),
                                             IconeDocument::ajuster, QStringLiteral("Réinitialiser le zoom"));
  _partager = elementsDocuments::bouton(barre.cadre, QStringLiteral("partagerPdf"), IconeDocument::partager,
                                        QStringLiteral("Partager"));
  _imprimer = elementsDocuments::bouton(barre.cadre, QStringLiteral("imprimerPdf"), IconeDocument::imprimer,
                                        QStringLiteral("Imprimer"));
  barre.ligne->addWidget(_zoomArriere);
  barre.ligne->addWidget(_pourcentage);
  for (QWidget* w : {static_cast<QWidget*>(_zoomAvant), static_cast<QWidget*>(_reinitialiser),
                     static_cast<QWidget*>(_partager), static_cast<QWidget*>(_imprimer)})
    barre.ligne->addWidget(w);
  barre.ligne->addSpacing(6);
  barre.ligne->addWidget(elementsDocuments::logo(barre.cadre, 35));
  racine->addWidget(barre.cadre);

  _corps = new FondPagesPdf(this);
  _corps->setObjectName(QStringLiteral("corpsPdf"));
  auto* attente = new QWidget(_corps);
  auto* la = new QVBoxLayout(attente);
  _anneau = new Anneau(44, attente);
  _anneau->setCouleur(theme::kBleuMarque);
  la->addWidget(_anneau, 0, Qt::AlignCenter);
  // The order in which pages are added to this stack is a contract: waiting is 0, error is 1 and
  // the surface is 2. The refresh function selects them by these numbers, so a page inserted in
  // between would show the wrong one.
  _corps->addWidget(attente);

  auto* erreur = new QWidget(_corps);
  erreur->setObjectName(QStringLiteral("erreurPdf"));
  auto* le = disposition::colonne(erreur, {24, 24, 24, 24}, 8);
  le->addStretch(1);
  auto* icone = new QLabel(erreur);
  icone->setPixmap(
      iconeDocument(IconeDocument::pdf, [] { return QColor(theme::kRougeErreur); }).pixmap(56, 56));
  icone->setAlignment(Qt::AlignCenter);
  le->addWidget(icone);
  auto* titreErreur = libelle::simple(QStringLiteral("Erreur de chargement du PDF"), erreur, {},
                                      QStringLiteral("titreErreurPdf"));
  titreErreur->setAlignment(Qt::AlignCenter);
  QFont fe = titreErreur->font();
  fe.setPointSizeF(12.5);
  fe.setBold(true);
  titreErreur->setFont(fe);
  le->addWidget(titreErreur);
  _detailErreur = new QLabel(erreur);
  _detailErreur->setObjectName(QStringLiteral("detailErreurPdf"));
  // Shown as plain text so that characters in the message are never taken for markup.
  _detailErreur->setTextFormat(Qt::PlainText);
  _detailErreur->setWordWrap(true);
  _detailErreur->setAlignment(Qt::AlignCenter);
  _detailErreur->setProperty("role", "discret");
  le->addWidget(_detailErreur);
  le->addSpacing(8);
  _reessayer =
      bouton::simple(QStringLiteral("Réessayer"), erreur, "primaire", QStringLiteral("reessayerPdf"));
  _reessayer->setIcon(iconeDocument(IconeDocument::rafraichir, [] { return QColor(Qt::white); }));
  le->addWidget(_reessayer, 0, Qt::AlignHCenter);
  le->addStretch(1);
  _corps->addWidget(erreur);

  _surface = new SurfacePdf(_corps);
  _corps->addWidget(_surface);
  racine->addWidget(_corps, 1);

  _pied = surface::fondPeint(this, "carte", QStringLiteral("piedPdf"));
  auto* lp = disposition::colonne(_pied, {0, 0, 0, 4}, 4);
  _progression = new LigneProgressionPdf(_pied);
  _progression->setObjectName(QStringLiteral("progressionPdf"));
  lp->addWidget(_progression);
  // Created without a parent widget; adding it to the footer's column further down is what gives
  // it an owner.
  auto* boutons = disposition::ligne(nullptr, {12, 0, 12, 0});
  _premiere = boutonPiedPdf(_pied, "premierePage", IconeDocument::premiere, QStringLiteral("Première page"));
  _precedente =
      boutonPiedPdf(_pied, "pagePrecedente", IconeDocument::precedente, QStringLiteral("Précédente"));
  _textePage = new QLabel(_pied);
  _textePage->setObjectName(QStringLiteral("numeroPage"));
  _textePage->setAlignment(Qt::AlignCenter);
  police::gras(_textePage);
  _suivante = boutonPiedPdf(_pied, "pageSuivante", IconeDocument::suivante, QStringLiteral("Suivante"));
  _derniere = boutonPiedPdf(_pied, "dernierePage", IconeDocument::derniere, QStringLiteral("Dernière page"));
  boutons->addStretch(1);
  for (QWidget* w : {static_cast<QWidget*>(_premiere), static_cast<QWidget*>(_precedente),
                     static_cast<QWidget*>(_textePage), static_cast<QWidget*>(_suivante),
                     static_cast<QWidget*>(_derniere)}) {
    // A stretch after each widget, plus the one before the first, spreads the five evenly across
    // the footer.
    boutons->addWidget(w);
    boutons->addStretch(1);
  }
  lp->addLayout(boutons);
  racine->addWidget(_pied);

  connect(_zoomAvant, &QToolButton::clicked, this, &LirePDF::zoomAvant);
  connect(_zoomArriere, &QToolButton::clicked, this, &LirePDF::zoomArriere);
  connect(_reinitialiser, &QToolButton::clicked, this, &LirePDF::reinitialiserZoom);
  connect(_partager, &QToolButton::clicked, this, &LirePDF::partager);
  connect(_imprimer, &QToolButton::clicked, this,
          [this] { lancerTache(imprimer(), QStringLiteral("Impression du PDF")); });
  connect(_reessayer, &QPushButton::clicked, this,
          [this] { lancerTache(charger(), QStringLiteral("Chargement du PDF")); });
  connect(_premiere, &QToolButton::clicked, this, [this] { allerAPage(1); });
  // The target is computed at the click from the current page, and the range is checked by the
  // receiving function, not here.
  connect(_precedente, &QToolButton::clicked, this, [this] { allerAPage(_page - 1); });
  connect(_suivante, &QToolButton::clicked, this, [this] { allerAPage(_page + 1); });
  connect(_derniere, &QToolButton::clicked, this, [this] { allerAPage(_nombrePages); });
  // The surface only asks for a page. The request takes the same path as the buttons, so the
  // counter, the progress line and the surface stay in step.
  connect(_surface, &SurfacePdf::pageDemandee, this, &LirePDF::allerAPage);

  clavier::retour(this);
  clavier::premierFocus(this, _surface);
  // Must come after all the widgets exist, since the refresh touches nearly every one of them.
  // Loading starts last for the same reason.
  majEtat();
  lancerTache(charger(), QStringLiteral("Chargement du PDF"));
}

LirePDF::~LirePDF() {
  // The surface's renderer lets go of the document before the document goes.
  _surface->setDocument(nullptr);
}

QCoro::Task<> LirePDF::charger() {
  // Runs for the first load and for each retry, so the previous error text is cleared before the
  // waiting page is shown.
  _etat = Etat::chargement;
  _texteErreur.clear();
  majEtat();
  // Shown before the file is opened, so a large file never freezes a blank page.
  if (!co_await attendreTantQueVit(this, std::chrono::milliseconds(0))) co_return;
  QString erreur;
  // Kept in a local variable until the load succeeds, so a failure never replaces the document in
  // use. The parent makes sure it is freed if the screen goes away first.
  auto* document = new QPdfDocument(this);
  // Tested before loading, so a missing file or a folder gets its own message.
  if (!QFileInfo(_chemin).isFile()) {
    erreur = QStringLiteral("Exception: Fichier introuvable");
  } else {
    const auto e = document->load(_chemin);
    if (e != QPdfDocument::Error::None) erreur = texteErreurDocumentPdf(e);
  }
  if (!erreur.isEmpty()) {
    delete document;
    _etat = Etat::erreur;
    _texteErreur = erreur;
    majEtat();
    // Sent on failure as well as on success, after the state is up to date, so a listener can read
    // the outcome from the screen.
    Q_EMIT chargementTermine();
    co_return;
  }
  QPdfDocument* ancien = _document;
  // The surface moves to the new document before the old one is deleted; the other way round it
  // would hold a dangling pointer for a moment. Deleting a null pointer does nothing, so a first
  // load needs no special case.
  _surface->setDocument(document);
  delete ancien;
  _document = document;
  _nombrePages = document->pageCount();
  // Pages are counted from 1 here. A reload starts again at the first page, while the chosen scale
  // is left alone.
  _page = 1;
  _etat = Etat::charge;
  majEtat();
  Q_EMIT chargementTermine();
}

void LirePDF::allerAPage(int page) {
  // A page out of range is ignored rather than brought back to the nearest one: on page 12 of 12,
  // a request for 13 changes nothing. Requests made before a document is loaded are dropped too.
  if (!_document || page < 1 || page > _nombrePages) return;
  _page = page;
  _surface->setPage(page);
  majEtat();
}

void LirePDF::zoomAvant() { appliquerEchelle(_echelle + kPasEchelle); }
void LirePDF::zoomArriere() { appliquerEchelle(_echelle - kPasEchelle); }
void LirePDF::reinitialiserZoom() { appliquerEchelle(1.0); }

void LirePDF::appliquerEchelle(double e) {
  // The one place where the scale changes, so the limits hold for both buttons and the reset. A
  // step that would pass a limit stops on it, which then disables the matching button.
  _echelle = std::clamp(e, kEchelleMin, kEchelleMax);
  _surface->setEchelle(_echelle);
  majEtat();
}

void LirePDF::majEtat() {
  const bool erreur = _etat == Etat::erreur;
  const bool charge = _etat == Etat::charge;
  // The numbers follow the order in which the constructor filled the stack.
  _corps->setCurrentIndex(erreur ? 1 : charge ? 2 : 0);
  _detailErreur->setText(_texteErreur);
  _detailErreur->setVisible(!_texteErreur.isEmpty());
  _compteur->setVisible(charge);
  _compteur->setText(QStringLiteral("%1/%2").arg(_page).arg(_nombrePages));
  for (QWidget* w : {static_cast<QWidget*>(_zoomArriere), static_cast<QWidget*>(_pourcentage),
                     static_cast<QWidget*>(_zoomAvant), static_cast<QWidget*>(_reinitialiser)})
    w->setVisible(!erreur);
  // Rounded, not truncated, because steps in floating point can fall just under the value meant:
  // 1.15 x 100 can come out as 114.99 and must still read 115%.
  _pourcentage->setText(QString::number(std::lround(_echelle * 100)) + QLatin1Char('%'));
  _zoomArriere->setEnabled(_echelle > kEchelleMin);
  _zoomAvant->setEnabled(_echelle < kEchelleMax);
  // Available during loading as well, since both need only the path; the error state alone turns
  // them off.
  _partager->setEnabled(!erreur);
  _imprimer->setEnabled(!erreur);
  // A document without pages loads without error but has nothing to browse, so the footer stays
  // hidden.
  _pied->setVisible(charge && _nombrePages != 0);
  // The cast holds because the constructor stores exactly this type in the member. The test for
  // zero pages avoids a division by zero; page 3 of 12 gives 0.25 and the last page fills the
  // line.
  static_cast<LigneProgressionPdf*>(_progression)
      ->setFraction(_nombrePages < 1 ? 0.0 : double(_page) / _nombrePages);
  _textePage->setText(QStringLiteral("Page %1 / %2").arg(_page).arg(_nombrePages));
  _premiere->setEnabled(_page >= 2);
  _precedente->setEnabled(_page >= 2);
  // With zero pages and the current page at 1 this is false, so neither forward button is enabled.
  _suivante->setEnabled(_page < _nombrePages);
  _derniere->setEnabled(_page < _nombrePages);
  // The surface that normally takes the focus is hidden in the error state, so the keyboard is
  // sent to the retry button.
  if (erreur) clavier::premierFocus(this, _reessayer);
}

void LirePDF::toast(const QString& texte) {
  // A message that arrives once the page is covered or closed is dropped instead of appearing over
  // another screen.
  if (isVisible()) BarreMessage::montrer(this, texte);
}

QCoro::Task<> LirePDF::imprimer() {
  // Printing can last longer than the screen. The path is copied and the screen is reached only
  // through this guarded pointer, which becomes null when the screen is destroyed.
  QPointer<LirePDF> self(this);
  const QString chemin = _chemin;
  try {
    co_await ImpressionRoutee::layoutPdf(constructeurFichierPdf(chemin), UsageImpression::document);
  } catch (const std::exception& e) {
    if (self) self->toast(QStringLiteral("Erreur d'impression : ") + QString::fromUtf8(e.what()));
  }
}

void LirePDF::partager() {
  // The failure is reported by a false return value without a reason, so the message shown is a
  // fixed one.
  if (!partage::partager({_chemin, QString(), QStringLiteral("Partager le document PDF")}))
    toast(QStringLiteral("Erreur lors du partage : ") + QStringLiteral("le fichier n'a pas pu être partagé"));
}
