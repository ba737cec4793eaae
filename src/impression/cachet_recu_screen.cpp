/*
 * Lets the user set the receipt stamp and see it at once on a sample ticket. Each control writes
 * to _etat and pushes it to the preview; nothing is stored until enregistrer(), except a picked
 * image, which choisirImage() copies and records straight away. ouvrir() loads the stored settings
 * once the widgets exist, and montrerEtat() copies them into the controls. The preview uses
 * CachetRecu::placer() and dessinerTampon(), the same calls that the receipt layer makes. The
 * coroutines hold a QPointer and check it after waiting, since the screen can be destroyed
 * meanwhile.
 */
#include "impression/cachet_recu_screen.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSlider>
#include <QStandardPaths>
#include <QStyle>
#include <QVBoxLayout>
#include <cmath>

#include "core/erreur.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "impression/blocs_pdf.h"
#include "impression/elements_impression.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace {
// Starts from a default widget's font, so the screen and the image made by rendre() get the same
// family whatever device is painted.
QFont policeApercu(double taille, bool gras = false) {
  QFont f = QWidget().font();
  f.setPointSizeF(taille);
  f.setBold(gras);
  return f;
}
}  // namespace

// --- ApercuCachet

ApercuCachet::ApercuCachet(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("apercuCachet"));
  // The two extra pixels leave a one-pixel edge on each side, which paintEvent() steps over with
  // its translate.
  setFixedSize(int(std::ceil(kLargeurCarte * kEchelleEcran)) + 2,
               int(std::ceil(kHauteurCarte * kEchelleEcran)) + 2);
}

void ApercuCachet::setReglages(const Reglages& r) {
  _r = r;
  update();
}

// Needed when a new image replaces the old file under the same path: imageCachet() compares only
// paths and would keep showing the old pixels. Emptying the remembered path forces a reload at the
// next paint.
void ApercuCachet::oublierImage() {
  _cheminImage.clear();
  _image = QImage();
  update();
}

const QImage& ApercuCachet::imageCachet() const {
  // A missing or undecodable file is remembered too, as a null image, so repaints do not decode
  // the same path again.
  if (_cheminImage != _r.chemin) {
    _cheminImage = _r.chemin;
    _image = QFileInfo::exists(_r.chemin) ? QImage(_r.chemin) : QImage();
  }
  return _image;
}

QRectF ApercuCachet::boiteCachet() const {
  // An empty rectangle tells dessinerCarte() to draw no stamp, whether it is switched off, has no
  // path, or its file is gone or does not decode.
  if (!_r.actif || _r.chemin.isEmpty() || !QFileInfo::exists(_r.chemin)) return {};
  const QImage& image = imageCachet();
  if (image.isNull() || image.width() <= 0) return {};
  const QRectF zone(kMargeCarte, kMargeCarte, kLargeurCarte - 2 * kMargeCarte,
                    kHauteurCarte - 2 * kMargeCarte);
  // The size is a share of the whole card width, not of the zone inside the margins; placer() then
  // limits it to that zone.
  return CachetRecu::placer(zone, kLargeurCarte * _r.taille / 100, double(image.height()) / image.width(),
                            _r.position);
}

void ApercuCachet::dessinerCarte(QPainter& p) const {
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0xD0, 0xD4, 0xDC), 1));
  p.setBrush(Qt::white);
  // Half a unit of inset keeps the one-unit outline inside the card.
  p.drawRoundedRect(QRectF(0.5, 0.5, kLargeurCarte - 1, kHauteurCarte - 1), 6, 6);

  const double x = kMargeCarte, w = kLargeurCarte - 2 * kMargeCarte;
  // y runs down the ticket by fixed steps, and the last line ends 245 units below the top margin,
  // five rows of 14 included. A taller step or a sixth row needs that much more room in
  // kHauteurCarte.
  double y = kMargeCarte;
  p.setPen(QColor(0x9E, 0x9E, 0x9E));
  p.setBrush(Qt::NoBrush);
  const QRectF logo(x + w / 2 - 16, y, 32, 32);
  p.drawRect(logo);
  p.setFont(policeApercu(6, true));
  p.drawText(logo, Qt::AlignCenter, QStringLiteral("LOGO"));
  y += 36;
  p.setPen(Qt::black);
  p.setFont(policeApercu(9, true));
  p.drawText(QRectF(x, y, w, 16), Qt::AlignHCenter | Qt::AlignVCenter, _r.entreprise);
  y += 16;
  p.setFont(policeApercu(7));
  p.drawText(QRectF(x, y, w, 13), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Reçu de transaction"));
  y += 17;
  p.setPen(QPen(Qt::black, 0.6, Qt::DashLine));
  p.drawLine(QPointF(x, y), QPointF(x + w, y));
  y += 5;
  const std::pair<const char*, QString> lignes[] = {
      {"Opération", QStringLiteral("Envoi")},
      {"Bénéficiaire", QStringLiteral("Amani Mukendi")},
      {"Téléphone", QStringLiteral("+243 81•• ••• 456")},
      {"Montant", QStringLiteral("250,00 USD")},
      {"Frais", QStringLiteral("5,00 USD")},
  };
  p.setPen(Qt::black);
  p.setFont(policeApercu(7));
  for (const auto& [libelle, valeur] : lignes) {
    // Label and value share one rectangle and differ only in alignment. The labels are plain char
    // literals with accents, hence fromUtf8.
    p.drawText(QRectF(x, y, w, 14), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(libelle));
    p.drawText(QRectF(x, y, w, 14), Qt::AlignRight | Qt::AlignVCenter, valeur);
    y += 14;
  }
  y += 3;
  p.setPen(QPen(Qt::black, 0.6, Qt::DashLine));
  p.drawLine(QPointF(x, y), QPointF(x + w, y));
  y += 4;
  p.setPen(Qt::black);
  p.setFont(policeApercu(8, true));
  p.drawText(QRectF(x, y, w, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("TOTAL"));
  p.drawText(QRectF(x, y, w, 16), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("255,00 USD"));
  y += 22;
  p.setPen(QColor(0x9E, 0x9E, 0x9E));
  const QRectF qr(x + w / 2 - 26, y, 52, 52);
  p.drawRect(qr);
  p.setFont(policeApercu(7, true));
  p.drawText(qr, Qt::AlignCenter, QStringLiteral("QR"));
  y += 58;
  p.setPen(QColor(0x42, 0x42, 0x42));
  p.setFont(policeApercu(7));
  p.drawText(QRectF(x, y, w, 14), Qt::AlignHCenter | Qt::AlignVCenter,
             QStringLiteral("Merci de votre confiance"));

  // Drawn last, because multiplying needs the text and the white card already beneath it. The
  // opacity limits are the same as in CachetRecu::calque().
  const QRectF boite = boiteCachet();
  if (!boite.isEmpty()) CachetRecu::dessinerTampon(p, boite, imageCachet(), std::clamp(_r.opacite, 0.1, 1.0));
}

QImage ApercuCachet::rendre(double echelle) const {
  QImage im(int(std::ceil(kLargeurCarte * echelle)), int(std::ceil(kHauteurCarte * echelle)),
            QImage::Format_ARGB32);
  // The corners outside the rounded card stay transparent.
  im.fill(Qt::transparent);
  QPainter p(&im);
  p.scale(echelle, echelle);
  dessinerCarte(p);
  return im;
}

void ApercuCachet::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Shifted before scaling, so the offset is one pixel of the widget and not one scaled card unit.
  p.translate(1, 1);
  p.scale(kEchelleEcran, kEchelleEcran);
  dessinerCarte(p);
}

// --- CachetRecuScreen

CachetRecuScreen::CachetRecuScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CachetRecuScreen"));
  // choisirImage() calls this and takes an empty path, which a cancelled dialog returns, as no
  // choice.
  _choisirImage = [this] {
    return QFileDialog::getOpenFileName(this, QStringLiteral("Choisir l'image du cachet"),
                                        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                        QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.bmp)"));
  };
  auto* racine = colonneSousBarreImpression(this, QStringLiteral("retourCachet"),
                                            QStringLiteral("Cachet sur les reçus"));

  const auto [defile, contenu] = defilementImpression(this);
  contenu->setObjectName(QStringLiteral("contenuCachet"));
  auto* col = disposition::colonne(contenu, {24, 16, 24, 90}, 8);
  const char* const styleTitre = "sous-titre";
  const char* const styleAide = "discret";

  _interrupteur = new QCheckBox(QStringLiteral("Afficher le cachet sur les reçus"), contenu);
  _interrupteur->setObjectName(QStringLiteral("interrupteurCachet"));
  police::gras(_interrupteur);
  col->addWidget(_interrupteur, 0, Qt::AlignLeft);
  col->addWidget(libelle::enveloppe(
      QStringLiteral("Reçus de transaction : change, mobile money, opérations."), contenu, styleAide));
  col->addSpacing(10);
  col->addWidget(libelle::enveloppe(QStringLiteral("Aperçu"), contenu, styleTitre));
  col->addWidget(
      libelle::enveloppe(QStringLiteral("Le ticket se redessine à chaque réglage."), contenu, styleAide));
  _apercu = new ApercuCachet(contenu);
  col->addWidget(_apercu, 0, Qt::AlignHCenter);
  col->addSpacing(6);

  // The text depends on whether a path is set, so majLegendes() fills it in, as it does the two
  // slider captions.
  _boutonImage = new QPushButton(contenu);
  _boutonImage->setObjectName(QStringLiteral("choisirImage"));
  _boutonImage->setIcon(images::avecEcart(style()->standardIcon(QStyle::SP_DialogOpenButton), QSize(16, 16)));
  _boutonImage->setIconSize(QSize(16 + images::kEcartIcone, 16));
  _boutonImage->setProperty("role", "secondaire");
  col->addWidget(_boutonImage, 0, Qt::AlignLeft);
  col->addWidget(
      libelle::enveloppe(QStringLiteral("Un PNG à fond transparent donne le meilleur rendu — le tampon se "
                                        "pose alors sans son carré blanc. Un JPEG fonctionne aussi."),
                         contenu, styleAide));
  col->addSpacing(8);

  col->addWidget(libelle::enveloppe(QStringLiteral("Taille"), contenu, styleTitre));
  _curseurTaille = new QSlider(Qt::Horizontal, contenu);
  _curseurTaille->setObjectName(QStringLiteral("curseurTaille"));
  _curseurTaille->setRange(10, 80);
  col->addWidget(_curseurTaille);
  _legendeTaille = libelle::enveloppe(QString(), contenu, styleAide);
  _legendeTaille->setObjectName(QStringLiteral("legendeTaille"));
  col->addWidget(_legendeTaille);

  col->addWidget(libelle::enveloppe(QStringLiteral("Opacité"), contenu, styleTitre));
  _curseurOpacite = new QSlider(Qt::Horizontal, contenu);
  _curseurOpacite->setObjectName(QStringLiteral("curseurOpacite"));
  // Whole percents here, but a fraction from 0.2 to 1 in _etat: the slider's handler divides by
  // 100 and montrerEtat() multiplies back.
  _curseurOpacite->setRange(20, 100);
  col->addWidget(_curseurOpacite);
  _legendeOpacite = libelle::enveloppe(QString(), contenu, styleAide);
  _legendeOpacite->setObjectName(QStringLiteral("legendeOpacite"));
  col->addWidget(_legendeOpacite);

  col->addSpacing(6);
  col->addWidget(libelle::enveloppe(QStringLiteral("Position"), contenu, styleTitre));
  _positions = new QButtonGroup(this);
  _positions->setExclusive(true);
  auto* puces = new QGridLayout;
  puces->setSpacing(8);
  for (int i = 0; i < 6; ++i) {
    // The button id is the enum value, which the idClicked handler casts back. Id 4, basCentre,
    // lands in row 1, column 1.
    auto* puce = bouton::simple(libellePositionCachet(PositionCachet(i)), contenu, "puce",
                                QStringLiteral("position%1").arg(i));
    puce->setCheckable(true);
    _positions->addButton(puce, i);
    puces->addWidget(puce, i / 3, i % 3);
  }
  col->addLayout(puces);
  col->addStretch();
  defile->setWidget(contenu);
  racine->addWidget(defile, 1);

  _barreMessage = surface::cadre(this, "message", QStringLiteral("barreMessage"));
  auto* ligneMessage = disposition::ligne(_barreMessage, {16, 8, 8, 8});
  _texteMessage = libelle::enveloppe(QString(), _barreMessage);
  _texteMessage->setObjectName(QStringLiteral("texteMessage"));
  auto* fermer = bouton::simple(QStringLiteral("✕"), _barreMessage, {}, QStringLiteral("fermerMessage"));
  fermer->setToolTip(QStringLiteral("Fermer"));
  ligneMessage->addWidget(_texteMessage, 1);
  ligneMessage->addWidget(fermer);
  racine->addWidget(_barreMessage);
  _barreMessage->hide();
  connect(fermer, &QPushButton::clicked, _barreMessage, &QWidget::hide);

  // A child of the screen but in no layout, so it floats over the scrolled content.
  // placerBoutonFlottant() has to set its place, and raise() keeps it on top.
  _boutonEnregistrer = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton),
                                       QStringLiteral("Enregistrer"), this);
  _boutonEnregistrer->setObjectName(QStringLiteral("enregistrer"));
  _boutonEnregistrer->setProperty("role", "primaire");
  _boutonEnregistrer->setProperty("forme", "pilule");
  _boutonEnregistrer->setFixedHeight(44);
  _boutonEnregistrer->setIcon(images::avecEcart(_boutonEnregistrer->icon(), QSize(16, 16)));
  _boutonEnregistrer->setIconSize(QSize(16 + images::kEcartIcone, 16));
  _boutonEnregistrer->adjustSize();
  _boutonEnregistrer->raise();

  connect(_interrupteur, &QCheckBox::toggled, this, [this](bool on) {
    _etat.actif = on;
    majApercu();
  });
  connect(_curseurTaille, &QSlider::valueChanged, this, [this](int v) {
    _etat.taille = v;
    majLegendes();
    majApercu();
  });
  connect(_curseurOpacite, &QSlider::valueChanged, this, [this](int v) {
    _etat.opacite = v / 100.0;
    majLegendes();
    majApercu();
  });
  // idClicked comes from user clicks only, so montrerEtat() can check a button without blocking
  // signals on this group.
  connect(_positions, &QButtonGroup::idClicked, this, [this](int id) {
    _etat.position = PositionCachet(id);
    majApercu();
  });
  connect(_boutonImage, &QPushButton::clicked, this,
          [this] { lancerTache(choisirImage(), QStringLiteral("cachet")); });
  connect(_boutonEnregistrer, &QPushButton::clicked, this,
          [this] { lancerTache(enregistrer(), QStringLiteral("cachet")); });

  clavier::premierFocus(this, _interrupteur);
  clavier::actionPrincipale(this, _boutonEnregistrer);
  clavier::retour(this);
  // Shows the default _etat and fills the captions before ouvrir() brings in the stored settings.
  montrerEtat();
  lancerTache(ouvrir(), QStringLiteral("cachet"));
}

CachetRecuScreen::~CachetRecuScreen() = default;

QCoro::Task<> CachetRecuScreen::ouvrir() {
  QPointer<CachetRecuScreen> self(this);
  co_await CachetRecu::charger();
  // The screen may be gone after the wait, so no member is touched before this check.
  if (!self) co_return;
  _etat.actif = CachetRecu::actif();
  _etat.chemin = CachetRecu::chemin();
  _etat.taille = CachetRecu::taillePct();
  _etat.opacite = CachetRecu::opacite();
  _etat.position = CachetRecu::position();
  QString nom;
  try {
    nom = PreferencesStore::instance()
              .getString(QStringLiteral("entreprise"))
              .value_or(QString())
              .trimmed()
              .toUpper();
  } catch (...) {
    // A failure here costs only the ticket's heading; the stamp settings already read are still
    // shown.
    qWarning().noquote() << QStringLiteral("Nom de l'entreprise non lu : ") +
                                texteErreurCourante(std::current_exception());
  }
  // A name made only of spaces trims to nothing and gets the placeholder as well.
  _etat.entreprise = nom.isEmpty() ? QStringLiteral("VOTRE ENTREPRISE") : nom;
  montrerEtat();
  _charge = true;
}

void CachetRecuScreen::montrerEtat() {
  // Without the blockers, setValue() would come back through valueChanged and write the slider's
  // limited value into _etat: a stored size of 85 would turn into 80.
  const QSignalBlocker b1(_interrupteur), b2(_curseurTaille), b3(_curseurOpacite);
  _interrupteur->setChecked(_etat.actif);
  // Out-of-range values sit at the nearest end; the caption keeps the stored value until moved.
  _curseurTaille->setValue(int(std::lround(_etat.taille)));
  _curseurOpacite->setValue(int(std::lround(_etat.opacite * 100)));
  if (auto* b = _positions->button(int(_etat.position))) b->setChecked(true);
  majLegendes();
  majApercu();
}

void CachetRecuScreen::majLegendes() {
  _legendeTaille->setText(QString::number(std::lround(_etat.taille)) +
                          QStringLiteral(" % de la largeur du ticket"));
  // Rounded rather than cut: 0.29 * 100 falls just under 29 in floating point and would otherwise
  // show as 28.
  _legendeOpacite->setText(
      QString::number(std::lround(_etat.opacite * 100)) +
      QStringLiteral(" %  ·  en dessous de 100 %, le texte reste lisible sous le tampon"));
  _boutonImage->setText(_etat.chemin.isEmpty() ? QStringLiteral("Choisir l'image du cachet")
                                               : QStringLiteral("Changer l'image"));
}

void CachetRecuScreen::majApercu() { _apercu->setReglages(_etat); }

void CachetRecuScreen::direMessage(const QString& texte, bool erreur) {
  _texteMessage->setText(texte);
  theme::marquer(_barreMessage, "genre", erreur ? QStringLiteral("erreur") : QStringLiteral("succes"));
  _barreMessage->show();
  // Comes after show(), because the button's place depends on the bar being visible.
  placerBoutonFlottant();
}

QCoro::Task<> CachetRecuScreen::choisirImage() {
  QPointer<CachetRecuScreen> self(this);
  const QString source = _choisirImage ? _choisirImage() : QString();
  // The dialog runs its own event loop, so the screen can be destroyed while it is open.
  if (source.isEmpty() || !self) co_return;
  QString erreur;
  QString cible;
  try {
    QFile f(source);
    if (!f.open(QIODevice::ReadOnly)) throw ErreurMeruva(f.errorString());
    // Read whole before the target is opened: if the user picks the stored stamp itself, Truncate
    // would empty the source first.
    const QByteArray octets = f.readAll();
    const QString dossier = CachetRecu::dossierImages();
    if (!QDir().mkpath(dossier)) throw ErreurMeruva(QStringLiteral("dossier %1 non créé").arg(dossier));
    // Tampon.PNG is copied as cachet_recu.png, and a file without a suffix as plain cachet_recu.
    // Another image with the same suffix overwrites the previous one.
    const QString suffixe = QFileInfo(source).suffix().toLower();
    cible = QDir(dossier).filePath(QStringLiteral("cachet_recu") +
                                   (suffixe.isEmpty() ? QString() : QStringLiteral(".") + suffixe));
    QFile sortie(cible);
    // A short write counts as a failure, so the path of a cut file does not get stored.
    if (!sortie.open(QIODevice::WriteOnly | QIODevice::Truncate) || sortie.write(octets) != octets.size())
      throw ErreurMeruva(sortie.errorString());
    sortie.close();
    ModifCachet modif;  // named: GCC 12 mishandles aggregate temporaries inside co_await
    // Only the path is stored here, so slider moves not yet saved stay in _etat and out of the
    // store.
    modif.chemin = cible;
    co_await CachetRecu::enregistrer(std::move(modif));
    // Storing the path does not read the file; this reload brings the new bytes into memory when
    // the stored setting has the stamp on.
    co_await CachetRecu::charger();
  } catch (...) {
    erreur = texteErreurCourante(std::current_exception());
  }
  // The error was kept as text so that it is shown only here, once the screen is known to exist.
  if (!self) co_return;
  if (!erreur.isEmpty()) {
    direMessage(QStringLiteral("Image non chargée : ") + erreur, true);
    co_return;
  }
  _etat.chemin = cible;
  _apercu->oublierImage();
  majLegendes();
  majApercu();
  direMessage(QStringLiteral("Cachet enregistré."), false);
}

QCoro::Task<> CachetRecuScreen::enregistrer() {
  QPointer<CachetRecuScreen> self(this);
  // Copied before waiting, so the closing message matches what was stored even if a control moves
  // meanwhile.
  const ApercuCachet::Reglages r = _etat;
  // chemin is left out because choisirImage() stores it as soon as an image is picked.
  ModifCachet modif{.actif = r.actif, .taille = r.taille, .opacite = r.opacite, .position = r.position};
  co_await CachetRecu::enregistrer(std::move(modif));
  // Switching the stamp on depends on this reload, since charger() keeps no image while it is off.
  co_await CachetRecu::charger();
  if (!self) co_return;
  direMessage(r.actif ? QStringLiteral("Le cachet apparaîtra sur les prochains reçus.")
                      : QStringLiteral("Cachet désactivé."),
              false);
}

void CachetRecuScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  placerBoutonFlottant();
}

void CachetRecuScreen::placerBoutonFlottant() {
  // A visible message bar lifts the button by its height. In a screen 800 by 600, with a bar of 40
  // and a button 130 by 44, the button goes to x = 800 - 130 - 24 = 646 and y = 600 - 40 - 44 - 20
  // = 496.
  const int bas = _barreMessage->isVisible() ? _barreMessage->height() : 0;
  _boutonEnregistrer->adjustSize();
  _boutonEnregistrer->move(width() - _boutonEnregistrer->width() - 24,
                           height() - bas - _boutonEnregistrer->height() - 20);
  _boutonEnregistrer->raise();
}
