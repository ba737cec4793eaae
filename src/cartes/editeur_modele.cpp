/*
 * Lets a user edit a card template on a private copy and stores it on acceptance. Each control
 * writes one field of _copie and then calls rafraichir, which pushes the whole copy back into the
 * controls and redraws both faces, so _copie is the single source of truth. Backgrounds come
 * through pick, a coroutine that awaits pickBackground and may outlive the dialog.
 * openTemplateEditor runs the dialog, takes its result on acceptance and puts it into EtatCarte
 * before writing the preferences.
 */
#include "cartes/editeur_modele.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "cartes/curseur_compact.h"
#include "cartes/etat_carte.h"
#include "cartes/faces_modele.h"
#include "cartes/polices_modele.h"
#include "cartes/sources_carte.h"
#include "core/chemins.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/taches.h"
#include "documents/photo_service.h"
#include "documents/selecteur_image.h"
#include "ui/disposition.h"
#include "ui/theme.h"

namespace {
// A palette swatch: the main colour with the accent's dot in its lower right corner.
class NuancierModele : public QAbstractButton {
 public:
  // Checkable but in no exclusive group: which swatch carries the ring is decided by
  // EditeurModele::rafraichir from paletteIndex.
  NuancierModele(const Palette& p, QWidget* parent) : QAbstractButton(parent), _p(p) {
    setFixedSize(44, 36);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 44 x 36 widget keeps 2 px free around the colour, which leaves room for the focus ring
    // outside it.
    const QRectF r(2, 2, 40, 32);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(_p.primary));
    p.drawRoundedRect(r, 8, 8);
    p.setBrush(QColor(_p.accent));
    // The dot is 11 wide and stays 4 from the edges: r ends at x 42 and y 34, so it starts at 27,
    // 19 and ends at 38, 30.
    p.drawEllipse(QRectF(r.right() - 4 - 11, r.bottom() - 4 - 11, 11, 11));
    if (isChecked()) {
      // Black on the light theme; on the dark one the same ring would vanish, so it takes the text colour.
      p.setPen(QPen(theme::estSombre() ? theme::texte() : QColor(Qt::black), 2.5));
      p.setBrush(Qt::NoBrush);
      // A 2.5 wide pen straddles its path, so moving the path in by half of that, 1.25, keeps the
      // whole ring on the colour.
      p.drawRoundedRect(r.adjusted(1.25, 1.25, -1.25, -1.25), 7, 7);
    }
    if (hasFocus()) {
      p.setPen(QPen(theme::accent(), 1, Qt::DashLine));
      p.setBrush(Qt::NoBrush);
      // Half a pixel inwards puts the 1 px pen wholly inside the widget, where it isn't clipped.
      // It shows next to the checked ring, as the two mark different things.
      p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
    }
  }

 private:
  Palette _p;
};

// The chip has no parent yet; the layout that receives it gives it one. Its object name lets it be
// looked up.
QPushButton* puceModele(const QString& texte, const QString& nom) {
  auto* b = new QPushButton(texte);
  b->setObjectName(nom);
  b->setProperty("role", "puce");
  b->setCheckable(true);
  // Chips stay independent for Qt. A click on the checked one therefore unchecks it first, and the
  // refresh that follows the click checks it again, since the field still has the same value.
  b->setAutoExclusive(false);
  return b;
}

// For the headings, with a space before the sign, as in "105 %"; the compact rows use the form
// without it, "105%".
QString pourcentEspaceModele(double v) { return QString::number(cartes::pourcent(v)) + QStringLiteral(" %"); }
QString pourcentCollModele(double v) { return QString::number(cartes::pourcent(v)) + QLatin1Char('%'); }
// Rounds to the nearest whole number, halves away from zero: 12.5 reads "13".
QString entierModele(double v) { return QString::number(std::lround(v)); }

// Gives a 44 x 28 picture with rounded corners in every case: the background cropped to fill it,
// or a grey drawn placeholder when the image is null, as for a path that can't be loaded.
QPixmap vignetteModele(const QString& chemin) {
  QPixmap pm(44, 28);
  // A new pixmap has undefined content, and the clip below keeps the corners from being painted,
  // so they must be cleared here.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath coins;
  coins.addRoundedRect(QRectF(0, 0, 44, 28), 6, 6);
  p.setClipPath(coins);
  const QImage image = cartes::imageFond(chemin);
  if (!image.isNull()) {
    // Expanding covers the whole frame and the overflow is cut evenly: a square picture becomes 44
    // x 44, is drawn at y = (28 - 44) / 2 = -8, and loses 8 px at the top and 8 at the bottom.
    const QImage rempli = image.scaled(44, 28, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    p.drawImage(QPointF((44 - rempli.width()) / 2.0, (28 - rempli.height()) / 2.0), rempli);
  } else {
    p.fillRect(QRectF(0, 0, 44, 28), QColor(0xE0, 0xE0, 0xE0));
    p.setPen(QPen(QColor(0x75, 0x75, 0x75), 1.2));
    p.drawRoundedRect(QRectF(15, 8, 14, 12), 2, 2);
    p.drawLine(QPointF(17, 18), QPointF(21, 13));
    p.drawLine(QPointF(21, 13), QPointF(27, 18));
  }
  return pm;
}
}  // namespace

// Builds the sections in the order they appear, then refreshes once. The order matters: rafraichir
// dereferences the widgets of all sections without testing them, so it can't run before the last
// ajouter call.
EditeurModele::EditeurModele(QWidget* ecran, CustomTemplate copie, bool nouveau, GenreCarte genre,
                             DonneesCarte donnees, cartes::DireCarte dire)
    : CadreEditeurCarte(
          ecran, QStringLiteral("EditeurModele"),
          nouveau ? QStringLiteral("Nouveau modèle personnalisé") : QStringLiteral("Modifier le modèle"),
          QStringLiteral("Enregistrer"), QStringLiteral("enregistrer")),
      _copie(std::move(copie)),
      _donnees(std::move(donnees)),
      _dire(std::move(dire)) {
  _nom = new QLineEdit(_copie.name);
  _nom->setObjectName(QStringLiteral("nomModele"));
  _nom->setPlaceholderText(QStringLiteral("Nom du modèle"));
  auto* etiquetteNom = new QLabel(QStringLiteral("Nom du modèle"));
  etiquetteNom->setBuddy(_nom);
  corps()->addWidget(etiquetteNom);
  corps()->addWidget(_nom);
  // textEdited fires for typing and not for setText. rafraichir leaves this field alone, so the
  // cursor keeps its place while the faces follow each keystroke.
  connect(_nom, &QLineEdit::textEdited, this, [this](const QString& t) {
    _copie.name = t;
    rafraichir();
  });
  ajouterFonds();
  ajouterPolice();
  ajouterCurseursPrincipaux();
  ajouterCurseursDetailles(genre);
  ajouterCasse();
  ajouterElements(genre);
  ajouterMarges();
  ajouterCouleurs();
  corps()->addStretch(1);
  rafraichir();
  // Comes after the first refresh, which has already hidden the buttons that don't apply to this
  // template.
  ajusterHauteur();
  _nom->setFocus();
}

// Read from the field itself, untrimmed; openTemplateEditor trims it and replaces a blank.
QString EditeurModele::nomSaisi() const { return _nom->text(); }

void EditeurModele::ajouterFonds() {
  titreSection(QStringLiteral("Image de fond"));
  for (bool recto : {true, false}) {
    // Index 0 is the recto and 1 the verso in _vignette, _retirer and _cleVignette; rafraichirFond
    // uses the same mapping.
    const int i = recto ? 0 : 1;
    auto* rangee = new QWidget;
    rangee->setObjectName(recto ? QStringLiteral("fondRecto") : QStringLiteral("fondVerso"));
    auto* l = disposition::ligne(rangee, {});
    _vignette[i] = new QLabel(rangee);
    _vignette[i]->setObjectName(QStringLiteral("vignette"));
    _vignette[i]->setFixedSize(44, 28);
    auto* choisir = new QPushButton(
        cartes::iconeGalerie(), recto ? QStringLiteral("Fond recto") : QStringLiteral("Fond verso"), rangee);
    choisir->setObjectName(QStringLiteral("choisirFond"));
    // With Ignored, the label's width doesn't count in the row's size hint, and the stretch of 1
    // below hands the button whatever the thumbnail and the remove button leave.
    choisir->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    _retirer[i] = new QToolButton(rangee);
    _retirer[i]->setObjectName(QStringLiteral("retirerFond"));
    _retirer[i]->setIcon(cartes::iconeRetirer());
    _retirer[i]->setToolTip(QStringLiteral("Retirer"));
    _retirer[i]->setAccessibleName(QStringLiteral("Retirer"));
    l->addWidget(_vignette[i]);
    l->addWidget(choisir, 1);
    l->addWidget(_retirer[i]);
    corps()->addWidget(rangee);
    // recto is captured by value because the loop variable is gone by the time of the click.
    connect(choisir, &QPushButton::clicked, this,
            [this, recto] { lancerTache(pick(recto), QStringLiteral("fond de modèle de carte")); });
    // Clears the path in the copy and leaves the file on disk: until the user saves, the stored
    // template still names it, and cancelling must bring it back.
    connect(_retirer[i], &QToolButton::clicked, this, [this, recto] {
      (recto ? _copie.rectoBg : _copie.versoBg).clear();
      rafraichir();
    });
  }
}

void EditeurModele::ajouterPolice() {
  titreSection(QStringLiteral("Police"));
  _police = new QComboBox;
  _police->setObjectName(QStringLiteral("police"));
  _police->setFocusPolicy(Qt::StrongFocus);
  // The default font is item 0 and carries an empty string, the value written to the template when
  // it is chosen. rafraichir relies on index 0 as its fallback.
  _police->addItem(QStringLiteral("Défaut"), QString());
  for (const QString& famille : cartes::policesModeles()) {
    _police->addItem(famille, famille);
    const QString ecran = cartes::familleEcran(famille);
    // A family with no screen equivalent stays in the list, shown in the combo box's own font
    // instead of a sample of itself.
    if (!ecran.isEmpty()) {
      QFont f(ecran);
      f.setPointSize(14);
      _police->setItemData(_police->count() - 1, f, Qt::FontRole);
    }
  }
  corps()->addWidget(_police);
  // activated comes from the user's choice, not from setCurrentIndex, so a refresh can't write the
  // font back.
  connect(_police, &QComboBox::activated, this, [this](int i) {
    _copie.font = _police->itemData(i).toString();
    rafraichir();
  });
}

// Builds the three large sliders whose heading carries the value. Each row of the table is
// completed with its two widgets and kept in _principaux, from which rafraichir updates it.
void EditeurModele::ajouterCurseursPrincipaux() {
  const CurseurPrincipal curseurs[] = {
      {nullptr, nullptr, "Taille du texte", &CustomTemplate::fontScale, {0.85, 1.35, 10}},
      {nullptr, nullptr, "Taille du QR (verso)", &CustomTemplate::qrScale, {0.7, 1.3, 12}},
      {nullptr, nullptr, "Taille de la photo (recto)", &CustomTemplate::photoScale, {0.7, 1.5, 16}},
  };
  // Runs parallel to the table above: entry n names the slider of row n, so both must be reordered
  // together.
  const char* noms[] = {"fontScale", "qrScale", "photoScale"};
  for (int n = 0; n < 3; ++n) {
    CurseurPrincipal c = curseurs[n];
    // Created empty on purpose; rafraichir writes the label and the percentage into it.
    c.titre = titreSection(QString());
    c.curseur = new QSlider(Qt::Horizontal);
    c.curseur->setObjectName(QStringLiteral("curseur_") + QLatin1String(noms[n]));
    // The slider moves over indices, not scales: 10 steps give the 11 positions 0 to 10, and c.pas
    // converts between index and scale in both directions.
    c.curseur->setRange(0, c.pas.pas);
    c.curseur->setPageStep(1);
    corps()->addWidget(c.curseur);
    // c is copied into the handler since it is local to this pass of the loop; the copy holds the
    // field pointer and the step scale needed to turn the index into a value.
    connect(c.curseur, &QSlider::valueChanged, this, [this, c](int i) {
      _copie.*c.champ = c.pas.valeur(i);
      rafraichir();
    });
    _principaux << c;
  }
}

// The kind of card changes one label here, the number's; both kinds write the same
// versoMatriculeScale, so stored templates keep one shape.
void EditeurModele::ajouterCurseursDetailles(GenreCarte genre) {
  titreSection(QStringLiteral("Tailles détaillées (par élément)"));
  note(QStringLiteral("Réglez la taille de chaque texte séparément."));
  struct Rangee {
    QString libelle;
    const char* nom;
    double CustomTemplate::*champ;
  };
  const QList<Rangee> rangees = {
      {QStringLiteral("Nom (recto)"), "rectoNameScale", &CustomTemplate::rectoNameScale},
      {QStringLiteral("Infos (recto)"), "rectoInfoScale", &CustomTemplate::rectoInfoScale},
      {QStringLiteral("Nom (verso)"), "versoNameScale", &CustomTemplate::versoNameScale},
      {genre == GenreCarte::abonne ? QStringLiteral("N° Abonné (verso)")
                                   : QStringLiteral("Matricule (verso)"),
       "versoMatriculeScale", &CustomTemplate::versoMatriculeScale},
      {QStringLiteral("Texte scan (verso)"), "versoScanScale", &CustomTemplate::versoScanScale},
  };
  for (const Rangee& r : rangees) {
    ajouterCompact(r.libelle, r.nom, r.champ, {0.6, 1.8, 24}, pourcentCollModele);
  }
}

void EditeurModele::ajouterCasse() {
  titreSection(QStringLiteral("Casse du nom (recto & verso)"));
  auto* l = disposition::ligne(6);
  const QString libelles[] = {QStringLiteral("Normal"), QStringLiteral("MAJUSCULES"),
                              QStringLiteral("minuscules"), QStringLiteral("Première Lettre")};
  // The position in the list is the value stored in nameCase: "MAJUSCULES" is 1. Moving a label
  // would change the meaning of templates already saved.
  for (int i = 0; i < 4; ++i) {
    QPushButton* b = puceModele(libelles[i], QStringLiteral("casse_%1").arg(i));
    choixAuClic(b, &CustomTemplate::nameCase, i);
    l->addWidget(b);
    // rafraichir compares nameCase with the index in _casse, so button i must be the one that
    // stores i.
    _casse << b;
  }
  l->addStretch(1);
  corps()->addLayout(l);
}

void EditeurModele::ajouterElements(GenreCarte genre) {
  titreSection(QStringLiteral("Éléments affichés"));
  auto* entete = new QCheckBox(QStringLiteral("En-tête (école, logo, année)"));
  entete->setObjectName(QStringLiteral("showHeader"));
  corps()->addWidget(entete);
  note(QStringLiteral("Masquez-le si votre image de fond le contient déjà."));
  auto* bas = new QCheckBox(genre == GenreCarte::abonne ? QStringLiteral("N° Abonné en bas du recto")
                                                        : QStringLiteral("Matricule en bas du recto"));
  bas->setObjectName(QStringLiteral("showBottomMatricule"));
  corps()->addWidget(bas);
  note(QStringLiteral("Le matricule figure déjà dans les infos ; laissez masqué pour éviter le doublon."));
  _entete = entete;
  _matriculeBas = bas;
  // clicked, unlike toggled, isn't emitted by setChecked, so the refresh can set the box without
  // coming back here.
  connect(entete, &QCheckBox::clicked, this, [this](bool oui) {
    _copie.showHeader = oui;
    rafraichir();
  });
  connect(bas, &QCheckBox::clicked, this, [this](bool oui) {
    _copie.showBottomMatricule = oui;
    rafraichir();
  });
}

void EditeurModele::ajouterMarges() {
  titreSection(QStringLiteral("Ajuster le bloc du verso"));
  note(QStringLiteral("Décalez le contenu (QR, nom, matricule…) pour l'accorder à votre fond."));
  struct Rangee {
    const char* libelle;
    const char* nom;
    double CustomTemplate::*champ;
  };
  const Rangee rangees[] = {{"Marge haut", "vTop", &CustomTemplate::vTop},
                            {"Marge bas", "vBottom", &CustomTemplate::vBottom},
                            {"Marge gauche", "vLeft", &CustomTemplate::vLeft},
                            {"Marge droite", "vRight", &CustomTemplate::vRight}};
  // The four margins share the range 0 to 40 in 40 steps and are shown as whole numbers, not
  // percentages.
  for (const Rangee& r : rangees) {
    ajouterCompact(QString::fromUtf8(r.libelle), r.nom, r.champ, {0, 40, 40}, entierModele);
  }
  _reinitialiserMarges =
      new QPushButton(cartes::iconeReinitialiser(), QStringLiteral("Réinitialiser les marges"));
  _reinitialiserMarges->setObjectName(QStringLiteral("reinitialiserMarges"));
  _reinitialiserMarges->setFlat(true);
  corps()->addWidget(_reinitialiserMarges, 0, Qt::AlignLeft);
  // With all four back at zero, the refresh moves the sliders and also hides this button, whose
  // visibility depends on a margin other than zero.
  connect(_reinitialiserMarges, &QPushButton::clicked, this, [this] {
    _copie.vTop = _copie.vRight = _copie.vBottom = _copie.vLeft = 0;
    rafraichir();
  });
}

// The two text chips show one boolean, lightText, in opposite senses, so the refresh leaves
// exactly one of them checked. The swatches store their index in paletteIndex.
void EditeurModele::ajouterCouleurs() {
  titreSection(QStringLiteral("Couleur du texte"));
  auto* l = new QHBoxLayout;
  _texteSombre = puceModele(QStringLiteral("Texte sombre"), QStringLiteral("texteSombre"));
  _texteClair = puceModele(QStringLiteral("Texte clair"), QStringLiteral("texteClair"));
  l->addWidget(_texteSombre);
  l->addWidget(_texteClair);
  l->addStretch(1);
  corps()->addLayout(l);
  connect(_texteSombre, &QAbstractButton::clicked, this, [this] {
    _copie.lightText = false;
    rafraichir();
  });
  connect(_texteClair, &QAbstractButton::clicked, this, [this] {
    _copie.lightText = true;
    rafraichir();
  });

  titreSection(QStringLiteral("Couleur d'accent"));
  auto* n = new QHBoxLayout;
  n->setSpacing(10 - 4);  // the swatches' frames hold 2 on each side of the 40 x 32
  for (int i = 0; i < cartes::kNombrePalettes; ++i) {
    auto* b = new NuancierModele(cartes::palette(i), this);
    b->setObjectName(QStringLiteral("palette_%1").arg(i));
    b->setAccessibleName(QString::fromUtf8(cartes::palette(i).name));
    b->setToolTip(QString::fromUtf8(cartes::palette(i).name));
    // As with the case chips, the value stored equals the position in _nuanciers, which the
    // refresh compares.
    choixAuClic(b, &CustomTemplate::paletteIndex, i);
    n->addWidget(b);
    _nuanciers << b;
  }
  n->addStretch(1);
  corps()->addLayout(n);
}

// Updates one face's thumbnail and remove button. rafraichir calls it on every slider tick and
// keystroke, hence the key that lets it skip the image work.
void EditeurModele::rafraichirFond(bool recto) {
  const int i = recto ? 0 : 1;
  const QString& chemin = recto ? _copie.rectoBg : _copie.versoBg;
  // Shrinking the picture is the dearest part of a redraw: done again only when the face's file changes.
  const QString cle =
      chemin + QLatin1Char('|') + QString::number(QFileInfo(chemin).lastModified().toMSecsSinceEpoch());
  if (_cleVignette[i] != cle || _vignette[i]->pixmap().isNull()) {
    _cleVignette[i] = cle;
    _vignette[i]->setPixmap(vignetteModele(chemin));
  }
  // Offered for any path, also one whose file is gone.
  _retirer[i]->setVisible(!chemin.isEmpty());
}

// Ties a row to its field both ways: the handler writes the row's value into the copy, and the
// pair added to _compacts lets rafraichir show the field again. One missing from the list would
// ignore resets.
void EditeurModele::ajouterCompact(const QString& libelle, const char* nom, double CustomTemplate::*champ,
                                   cartes::PasCurseur pas, CurseurCompact::Texte texte) {
  auto* c = new CurseurCompact(libelle, pas, std::move(texte), [this, champ](double v) {
    _copie.*champ = v;
    rafraichir();
  });
  c->setObjectName(QStringLiteral("reglage_") + QLatin1String(nom));
  c->curseur()->setObjectName(QStringLiteral("curseur_") + QLatin1String(nom));
  corps()->addWidget(c);
  _compacts.append({c, champ});
}

// Stores a constant and doesn't look at the button's checked state, which Qt has already toggled
// when clicked arrives; the refresh then sets the right state.
void EditeurModele::choixAuClic(QAbstractButton* b, int CustomTemplate::*champ, int valeur) {
  connect(b, &QAbstractButton::clicked, this, [this, champ, valeur] {
    _copie.*champ = valeur;
    rafraichir();
  });
}

// The one way from _copie to the screen, run after each change. It must not alter _copie: a setter
// that sent its signal back to a handler here would start another refresh from within this one.
void EditeurModele::rafraichir() {
  rafraichirFond(true);
  rafraichirFond(false);
  {
    const QSignalBlocker bloque(_police);
    // A font absent from the list shows as item 0, but the copy keeps its name until the user
    // picks another, so merely opening and saving doesn't lose it.
    const int i = _police->findData(_copie.font);
    _police->setCurrentIndex(i < 0 ? 0 : i);
  }
  for (const CurseurPrincipal& c : _principaux) {
    const double v = _copie.*c.champ;
    // The text shows the stored value itself, while the slider can show just the position that
    // indice gives for it.
    c.titre->setText(QString::fromUtf8(c.libelle) + QStringLiteral(" : ") + pourcentEspaceModele(v));
    c.curseur->setToolTip(pourcentEspaceModele(v));
    // Without the blocker, setValue would emit valueChanged, and the handler would replace a
    // stored scale lying between two positions with that of the slider's position, then refresh
    // again.
    const QSignalBlocker bloque(c.curseur);
    c.curseur->setValue(c.pas.indice(v));
  }
  for (const auto& [c, champ] : _compacts) c->afficher(_copie.*champ);
  for (int i = 0; i < _casse.size(); ++i) _casse[i]->setChecked(_copie.nameCase == i);
  _entete->setChecked(_copie.showHeader);
  _matriculeBas->setChecked(_copie.showBottomMatricule);
  _reinitialiserMarges->setVisible(_copie.vTop != 0 || _copie.vRight != 0 || _copie.vBottom != 0 ||
                                   _copie.vLeft != 0);
  _texteSombre->setChecked(!_copie.lightText);
  _texteClair->setChecked(_copie.lightText);
  for (int i = 0; i < _nuanciers.size(); ++i) {
    _nuanciers[i]->setChecked(_copie.paletteIndex == i);
    _nuanciers[i]->update();
  }
  recto()->setDessin(cartes::reduire(cartes::customRecto(_donnees, _copie)));
  verso()->setDessin(cartes::reduire(cartes::customVerso(_donnees, _copie)));
}

// Awaits the picture, then sets it on the chosen face. The user can close the dialog during the
// wait, so no member may be touched before self is tested.
QCoro::Task<> EditeurModele::pick(bool recto) {
  QPointer<EditeurModele> self(this);
  const QString fichier = co_await cartes::pickBackground(QPointer<QWidget>(parentWidget()), _dire);
  // An empty path means cancelled or failed: the face keeps its present background.
  if (!self || fichier.isEmpty()) co_return;
  (recto ? _copie.rectoBg : _copie.versoBg) = fichier;
  rafraichir();
}

namespace cartes {
// Chooses, checks, shrinks and copies a picture. Failures inside the try end as a message and an
// empty result, so a caller has just one thing to test.
QCoro::Task<QString> pickBackground(QPointer<QWidget> ecran, DireCarte dire) {
  try {
    const QString choisi = co_await selecteurImage::choisir(ecran);
    // A cancelled choice leaves quietly, without passing through the error message.
    if (choisi.isEmpty()) co_return QString();
    if (!QFileInfo(choisi).isFile()) throw ErreurMeruva(QStringLiteral("fichier introuvable"));
    const QString reduit = co_await PhotoService::compressFile(choisi, 1100, 82);
    const QString dossier = chemins::dossierDocuments(QStringLiteral("card_bg"));
    if (dossier.isEmpty()) throw ErreurMeruva(QStringLiteral("dossier card_bg impossible à créer"));
    // Two picks in one millisecond must not share a file.
    qint64 ms = horloge::epochMs();
    QString cible;
    do {
      // ms++ names the file with the current value and moves on for the next try: if bg_1000.jpg
      // exists, the second pass tries bg_1001.jpg. QFile::copy refuses to overwrite, so the target
      // must be free.
      cible = QDir(dossier).filePath(QStringLiteral("bg_%1.jpg").arg(ms++));
    } while (QFileInfo::exists(cible));
    QFile source(reduit);
    if (!source.copy(cible)) throw ErreurMeruva(source.errorString());
    co_return cible;
  } catch (...) {
    // The screen may have been destroyed during one of the waits, and the callback may be empty;
    // in both cases the failure is passed on by the empty result alone.
    if (ecran && dire)
      dire(QStringLiteral("Erreur image : ") + texteErreurCourante(std::current_exception()),
           QColor(kRougeCarte));
  }
  co_return QString();
}

QCoro::Task<bool> openTemplateEditor(QPointer<QWidget> ecran, EtatCarte* etat,
                                     std::optional<CustomTemplate> existing, DonneesCarte donnees,
                                     PreferencesStore* prefs, DireCarte dire) {
  // Ends before a dialog exists if one of the three is null.
  if (!ecran || !etat || !prefs) co_return false;
  const bool nouveau = !existing.has_value();
  // The dialog gets its own copy, so cancelling leaves the template in the list as it was.
  CustomTemplate copie = nouveau ? CustomTemplate::blank(etat->palette) : existing->copy();
  QPointer<EditeurModele> d = new EditeurModele(ecran, std::move(copie), nouveau, etat->profil->genre,
                                                std::move(donnees), std::move(dire));
  // Read at the button: the dialog is gone once closed.
  CustomTemplate finale;
  QString nom;
  // finale and nom live in this coroutine's frame and are filled when accepted is emitted. On a
  // cancel they stay at their defaults, and the return after the wait leaves them unused.
  QObject::connect(d, &QDialog::accepted, d, [&finale, &nom, d] {
    finale = d->copie();
    nom = d->nomSaisi();
  });
  const bool oui = co_await CadreEditeurCarte::attendre(QPointer<CadreEditeurCarte>(d.data()));
  // Also ends here, before etat is touched, when the screen vanished during the wait, even if the
  // user accepted.
  if (!oui || !ecran) co_return false;
  nom = nom.trimmed();
  finale.name = nom.isEmpty() ? QStringLiteral("Mon modèle") : nom;
  // Searched after the wait, not before, since the list may have changed meanwhile. A template
  // removed in between isn't found and is appended again.
  auto it = std::find_if(etat->templates.begin(), etat->templates.end(),
                         [&](const CustomTemplate& t) { return t.id == finale.id; });
  if (it != etat->templates.end())
    *it = finale;
  else
    etat->templates.append(finale);
  etat->selectedCustomId = finale.id;
  // Templates go before the selection: EtatCarte::charger accepts a selected id only if it is
  // among the stored templates.
  etat->saveTemplates(*prefs);
  etat->persistSelection(*prefs);
  co_return true;
}
}  // namespace cartes
