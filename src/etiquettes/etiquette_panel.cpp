/*
 * Lets the user design a label, builds its PDF and then offers to print, show, share or save it.
 * _genererEtiquette() turns a product row into settings and text lines, and _concevoir() opens the
 * panel on them. The panel's controls write straight into one settings object, which the preview
 * reads through a pointer, so a change only needs a repaint. Once confirmed, the settings are
 * stored and the PDF is built a single time; its bytes are then used for printing and saving. Each
 * wait may outlive the screen or the dialog, hence the QPointer tests that follow them.
 */
#include "etiquettes/etiquette_panel.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QSlider>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/chemins.h"
#include "core/copie_travail.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "etiquettes/etiquette_pdf.h"
#include "impression/codes_barres_pdf.h"
#include "impression/format_pdf.h"
#include "impression/impression_routee.h"
#include "impression/imprimantes_choisies.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/partage.h"
#include "ui/surface.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace etiquettePanel {
namespace {

// A colour dot; the chosen one wears a thicker ring.
class Pastille : public QAbstractButton {
 public:
  // The colour is a 32-bit ARGB value, as QColor::fromRgba() reads it.
  Pastille(quint32 couleur, QWidget* parent) : QAbstractButton(parent), _couleur(couleur) {
    setCheckable(true);
    setFixedSize(28, 28);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  // The disc is inset by 3 pixels so that the thick ring of a chosen dot, which spills 1.5 pixels
  // outwards, isn't cut and stays apart from the dotted focus ring near the edge.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor bord = palette().color(QPalette::WindowText);
    p.setPen(QPen(bord, isChecked() ? 3 : 1));
    p.setBrush(QColor::fromRgba(_couleur));
    p.drawEllipse(QRectF(rect()).adjusted(3, 3, -3, -3));
    if (hasFocus()) {
      p.setPen(QPen(palette().color(QPalette::Highlight), 1.5, Qt::DotLine));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
  }

 private:
  quint32 _couleur;
};

// QString::number() ignores the locale, so 1.5 with one decimal gives "1.5" with a point under any
// system language.
QString texteMm(double v, int decimales) { return QString::number(v, 'f', decimales); }

// Does nothing when the screen has no navigator.
void ouvrirLecteur(QWidget* ecran, const QString& chemin) {
  if (auto* nav = Navigateur::de(ecran))
    nav->push(QStringLiteral("LirePDF"), {{QStringLiteral("chemin"), chemin}});
}

}  // namespace
}  // namespace etiquettePanel

// Keeps a pointer to the caller's settings, not a copy, so they must live as long as the preview
// is used. It has to be set before majTaille(), which reads it.
ApercuEtiquette::ApercuEtiquette(const ReglagesEtiquette* r, QString barcode, QWidget* parent)
    : QWidget(parent), _r(r), _barcode(std::move(barcode)) {
  setObjectName(QStringLiteral("apercu"));
  setFixedWidth(240);
  majTaille();
}

// The preview is 240 pixels wide whatever the label, so the scale is 240 divided by the width in
// mm, with a floor of 1 mm against division by zero. A 50 × 30 mm label gives 4.8 pixels per mm
// and a height of 144. The height is held between 70 and 320, so a 40 × 80 mm label shows 320
// instead of 480.
QSize ApercuEtiquette::sizeHint() const {
  const double s = 240.0 / std::max(1.0, _r->curW());
  return QSize(240, int(etiquette::borner(_r->curH() * s, 70, 320)));
}

// The explicit update() is needed because setting the same height again repaints nothing, and most
// edits change the content without changing the size.
void ApercuEtiquette::majTaille() {
  setFixedHeight(sizeHint().height());
  update();
}

void ApercuEtiquette::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.setPen(QColor(0x9E, 0x9E, 0x9E));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  // The part of the width that can't be printed is taken wholly from the right. For a width of 50,
  // a printable width of 48 and a margin of 2, the scale is 4.8: the box starts 9.6 pixels from
  // the left and ends (50 - 48 + 2) × 4.8 = 19.2 pixels from the right.
  const double w = _r->curW(), s = 240.0 / std::max(1.0, w), u = _r->curUtile();
  // A typed width below the printable floor may leave no room: the box then stays empty.
  const QRectF boite =
      QRectF(rect()).adjusted(_r->marge * s, _r->margeHaut * s, -(w - u + _r->marge) * s, -_r->marge * s);
  if (boite.width() < 2 || boite.height() < 2) return;
  p.setClipRect(boite);
  const auto lignes = TexteEtiquette::imprimees(_r->lignes);
  // The code takes its share of the whole preview height, not of the box: 0.5 of 144 pixels gives
  // 72. It keeps at least 24 pixels and leaves at least 20 for the rest.
  const double hc = etiquette::borner(_r->partCode * height(), 24, height() - 20);
  // The lines are measured first and drawn later, because centring needs the total height before
  // anything is placed.
  struct Mesure {
    QString texte;
    QFont police;
    QColor couleur;
    double h;
  };
  QList<Mesure> textes;
  double total = hc + 2;
  for (const TexteEtiquette& t : lignes) {
    QFont f = font();
    f.setPixelSize(std::max(1, int(t.taille)));
    f.setBold(t.gras);
    const QFontMetricsF m(f);
    // Wrapped within the box, cut with an ellipsis after the line's limit.
    QStringList sortie;
    QString reste = t.texte.trimmed();
    while (!reste.isEmpty() && sortie.size() < t.lignes) {
      // The last line allowed takes all the remaining text and elides it, so a limit of 1 goes
      // straight here.
      if (sortie.size() == t.lignes - 1) {
        sortie << m.elidedText(reste, Qt::ElideRight, boite.width());
        break;
      }
      // Starting at 1 makes each turn consume at least one character; otherwise a box narrower
      // than a single glyph would loop forever.
      int i = 1;
      while (i < reste.size() && m.horizontalAdvance(reste.left(i + 1)) <= boite.width()) ++i;
      if (i < reste.size()) {
        // Looks one character past the fit, so a word that ends exactly at the edge stays whole.
        // In "Jus de pomme" with 8 characters fitting, the last space found is at 6: the line is
        // "Jus de" and "pomme" remains. Without a space, the word is cut where the width ends.
        const int espace = reste.left(i + 1).lastIndexOf(QLatin1Char(' '));
        if (espace > 0) i = espace;
      }
      sortie << reste.left(i).trimmed();
      reste = reste.mid(i).trimmed();
    }
    const QString rendu = sortie.join(QLatin1Char('\n'));
    const int n = int(sortie.size());
    const double h = m.lineSpacing() * std::max(1, n);
    textes.append({rendu, f, QColor::fromRgba(t.couleur), h});
    total += h;
  }
  // When the content is taller than the box, the offset stops at 0: drawing starts at the top and
  // the clip cuts the bottom, not both ends.
  double y = _r->centrer ? boite.top() + std::max(0.0, (boite.height() - total) / 2) : boite.top();
  // Encoding can throw on a content the symbol can't hold. The message then takes the code's place
  // at the same height, and the texts below are still drawn where they belong.
  try {
    // A QR code is a centred square of side hc, while a Code 128 is stretched over the full width
    // of the box.
    const DessinCode code = _r->qr ? encoderCode(SymboleCode::qr, _barcode, CorrectionQr::L)
                                   : encoderCode(SymboleCode::code128, _barcode);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    dessinerCodePdf(
        p, code,
        _r->qr ? QRectF(boite.center().x() - hc / 2, y, hc, hc) : QRectF(boite.left(), y, boite.width(), hc),
        _r->qr);
  } catch (const std::exception&) {
    p.setPen(QColor(0xC6, 0x28, 0x28));
    p.drawText(QRectF(boite.left(), y, boite.width(), hc), Qt::AlignCenter, QStringLiteral("Code illisible"));
  }
  y += hc + 2;
  for (const Mesure& t : textes) {
    p.setFont(t.police);
    p.setPen(t.couleur);
    p.drawText(QRectF(boite.left(), y, boite.width(), t.h), Qt::AlignHCenter | Qt::AlignTop, t.texte);
    y += t.h;
  }
}

// Works on its own copy of the settings, which the caller reads back through reglages() after
// confirmation. Controls are given their values before their signals are connected, so building
// the panel changes no setting.
EtiquettePanel::EtiquettePanel(ReglagesEtiquette reglages, QString barcode, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr), _r(std::move(reglages)), _barcode(std::move(barcode)) {
  setObjectName(QStringLiteral("panneauEtiquette"));
  setWindowTitle(QStringLiteral("Étiquette code-barres"));
  setAttribute(Qt::WA_StyledBackground);
  setProperty("role", "feuille");
  // Places the panel as a sheet against the bottom of the parent window. In a window of 1000 × 800
  // it measures 640 × 720 and sits at x = 180, y = 80.
  if (QWidget* w = parentWidget()) {
    setFixedSize(std::min(w->width(), 640), int(w->height() * 0.9));
    move(w->mapToGlobal(QPoint((w->width() - width()) / 2, w->height() - height())));
  }
  auto* racine = disposition::colonne(this, {0, 8, 0, 0});
  auto* defile = defilement::zone(this);
  auto* contenu = surface::fond(nullptr, "transparent");
  auto* l = disposition::colonne(contenu, {20, 8, 20, 16}, 10);
  // A non-empty prefix selects the variant with the short title and the choice between barcode and
  // QR.
  const bool outil = !_r.prefixe.isEmpty();
  auto* titre = libelle::simple(outil ? QStringLiteral("Étiquette") : QStringLiteral("Étiquette code-barres"),
                                contenu, "titre");
  titre->setAlignment(Qt::AlignCenter);
  l->addWidget(titre);
  _apercu = new ApercuEtiquette(&_r, _barcode, contenu);
  l->addWidget(_apercu, 0, Qt::AlignHCenter);

  QStringList formats;
  for (const auto& f : ReglagesEtiquette::formats()) formats << QString::fromUtf8(f.label);
  formats << QStringLiteral("Personnalisé");
  // A negative format means custom dimensions, shown by the chip placed after the last listed
  // format. With 5 formats, -1 checks chip 5, and a click on chip 5 stores -1 again.
  const int coche = _r.format < 0 ? int(ReglagesEtiquette::formats().size()) : _r.format;
  auto* blocFormat = new QWidget(contenu);
  auto* vf = disposition::colonne(blocFormat, {});
  vf->addWidget(puces(QStringLiteral("format"), formats, coche, [this](int i) {
    _r.choisirFormat(i >= ReglagesEtiquette::formats().size() ? -1 : i);
    majFormat();
  }));
  _perso = new QWidget(blocFormat);
  auto* hp = disposition::ligne(_perso, {});
  // Ties a field to a string inside _r, which lives as long as the panel. textEdited is emitted
  // for typing only, so the setText() calls in majFormat() don't come back through here.
  const auto champ = [this](const char* nom, const QString& libelle, QString* valeur) {
    auto* e = new QLineEdit(*valeur, _perso);
    e->setObjectName(QString::fromLatin1(nom));
    e->setPlaceholderText(libelle);
    e->setAccessibleName(libelle);
    e->setToolTip(libelle);
    connect(e, &QLineEdit::textEdited, this, [this, valeur](const QString& t) {
      *valeur = t;
      rafraichir();
    });
    return e;
  };
  _largeur = champ("largeur", QStringLiteral("Largeur (mm)"), &_r.largeur);
  _hauteur = champ("hauteur", QStringLiteral("Hauteur (mm)"), &_r.hauteur);
  auto* cl = new QVBoxLayout;
  cl->addWidget(libelle::simple(QStringLiteral("Largeur (mm)"), _perso, "petit"));
  cl->addWidget(_largeur);
  auto* ch = new QVBoxLayout;
  ch->addWidget(libelle::simple(QStringLiteral("Hauteur (mm)"), _perso, "petit"));
  ch->addWidget(_hauteur);
  hp->addLayout(cl);
  hp->addLayout(ch);
  vf->addWidget(_perso);
  l->addWidget(section(QStringLiteral("Format"), blocFormat));
  // Without a prefix the choice isn't offered, and _r.qr keeps the value it came with.
  if (outil)
    l->addWidget(
        section(QStringLiteral("Type de code"),
                puces(QStringLiteral("typeCode"), {QStringLiteral("Code-barres"), QStringLiteral("QR")},
                      _r.qr ? 1 : 0, [this](int i) {
                        _r.qr = i == 1;
                        rafraichir();
                      })));

  auto* curseur = new QSlider(Qt::Horizontal, contenu);
  curseur->setObjectName(QStringLiteral("tailleCode"));
  curseur->setAccessibleName(QStringLiteral("Taille code-barres"));
  curseur->setRange(35, 80);
  // Rounded because 0.57 × 100 falls just under 57 in floating point and plain truncation would
  // show 56. A stored share outside 0.35 to 0.80 shows at the nearest end, but _r keeps it until
  // the slider is moved.
  curseur->setValue(int(std::lround(_r.partCode * 100)));
  connect(curseur, &QSlider::valueChanged, this, [this](int v) {
    _r.partCode = v / 100.0;
    rafraichir();
  });
  l->addWidget(section(QStringLiteral("Taille code-barres"), curseur));

  QStringList marges, margesHaut;
  for (double m : ReglagesEtiquette::marges()) {
    marges << (m == 0 ? QStringLiteral("Aucune") : etiquettePanel::texteMm(m, 1) + QStringLiteral(" mm"));
    margesHaut << (m == 0 ? QStringLiteral("Aucune") : etiquettePanel::texteMm(m, 1));
  }
  // Compares exactly. A margin that isn't in the list gives -1, and puces() then checks no chip.
  const auto position = [](double v) { return int(ReglagesEtiquette::marges().indexOf(v)); };
  l->addWidget(section(QStringLiteral("Marge"),
                       puces(QStringLiteral("marge"), marges, position(_r.marge), [this](int i) {
                         _r.marge = ReglagesEtiquette::marges()[i];
                         rafraichir();
                       })));
  auto* blocUtile = new QWidget(contenu);
  auto* vu = disposition::colonne(blocUtile, {});
  _utile = new QLineEdit(_r.utile, blocUtile);
  _utile->setObjectName(QStringLiteral("largeurUtile"));
  _utile->setAccessibleName(QStringLiteral("Largeur imprimable (mm)"));
  // The text is stored as typed, even when empty; the placeholder set in rafraichir() tells which
  // width an empty field stands for.
  connect(_utile, &QLineEdit::textEdited, this, [this](const QString& t) {
    _r.utile = t;
    rafraichir();
  });
  vu->addWidget(_utile);
  auto* aideUtile = libelle::simple(
      QStringLiteral(
          "Si le contenu est coupé à droite, la tête de votre imprimante ne commence pas au bord de "
          "l'étiquette. Indiquez ici la largeur qui s'imprime vraiment : le contenu sera composé dedans, "
          "aux mêmes proportions."),
      blocUtile, "petit");
  aideUtile->setWordWrap(true);
  vu->addWidget(aideUtile);
  l->addWidget(section(QStringLiteral("Largeur imprimable (mm)"), blocUtile));
  l->addWidget(section(QStringLiteral("Marge haut"),
                       puces(QStringLiteral("margeHaut"), margesHaut, position(_r.margeHaut), [this](int i) {
                         _r.margeHaut = ReglagesEtiquette::marges()[i];
                         rafraichir();
                       })));
  l->addWidget(
      section(QStringLiteral("Position"),
              puces(QStringLiteral("position"), {QStringLiteral("En haut"), QStringLiteral("Centré")},
                    _r.centrer ? 1 : 0, [this](int i) {
                      _r.centrer = i == 1;
                      rafraichir();
                    })));

  l->addWidget(libelle::simple(QStringLiteral("Textes de l'étiquette"), contenu, "sous-titre"));
  auto* aideTextes = libelle::simple(
      QStringLiteral(
          "Chaque ligne se règle à part : son contenu, sa taille, sa graisse et sa couleur. Sur une "
          "imprimante thermique tout sort en noir — la couleur ne compte que pour le PDF ou une imprimante "
          "couleur."),
      contenu, "petit");
  aideTextes->setWordWrap(true);
  l->addWidget(aideTextes);
  auto* blocLignes = new QWidget(contenu);
  _lignes = disposition::colonne(blocLignes, {});
  // Hidden lines get a card too, as it holds the box that shows them again.
  for (int i = 0; i < _r.lignes.size(); ++i) _lignes->addWidget(carteLigne(i));
  l->addWidget(blocLignes);

  auto* rangCopies = new QHBoxLayout;
  rangCopies->addWidget(libelle::simple(QStringLiteral("Nombre d'étiquettes : "), contenu));
  auto* copies = new QLineEdit(_r.copies, contenu);
  copies->setObjectName(QStringLiteral("copies"));
  copies->setAccessibleName(QStringLiteral("Nombre d'étiquettes"));
  copies->setFixedWidth(80);
  // No refresh here: the number of copies changes nothing in the preview of one label.
  connect(copies, &QLineEdit::textEdited, this, [this](const QString& t) { _r.copies = t; });
  rangCopies->addWidget(copies);
  rangCopies->addStretch();
  l->addLayout(rangCopies);

  auto* generer = bouton::simple(QStringLiteral("Générer l'étiquette"), contenu, "primaire",
                                 QStringLiteral("generer"), 44);
  connect(generer, &QPushButton::clicked, this, &EtiquettePanel::generer);
  l->addWidget(generer);
  auto* fermer = bouton::simple(QStringLiteral("Fermer"), contenu, "discret", QStringLiteral("fermer"));
  connect(fermer, &QPushButton::clicked, this, &QDialog::reject);
  l->addWidget(fermer);
  defile->setWidget(contenu);
  racine->addWidget(defile);
  clavier::premierFocus(this, generer);
  clavier::actionPrincipale(this, generer);
  // Comes last, because it reads the custom size fields, the printable width field and the
  // preview, which must all exist by then.
  majFormat();
}

// The frame takes contenu's present parent, so it has to be created before contenu is moved inside
// it.
QWidget* EtiquettePanel::section(const QString& titre, QWidget* contenu) {
  auto* w = new QWidget(contenu->parentWidget());
  auto* v = disposition::colonne(w, {0, 4, 0, 0}, 4);
  auto* t = libelle::simple(titre, w);
  QFont f = t->font();
  f.setWeight(QFont::DemiBold);
  t->setFont(f);
  v->addWidget(t);
  contenu->setParent(w);
  v->addWidget(contenu);
  return w;
}

// Builds a row of chips of which one at most is checked, QButtonGroup being exclusive by default.
// Each button's id is its index, and choix receives that index.
QWidget* EtiquettePanel::puces(const QString& nom, const QStringList& libelles, int coche,
                               std::function<void(int)> choix) {
  auto* w = new QWidget(this);
  auto* h = disposition::ligne(w, {}, 6);
  auto* groupe = new QButtonGroup(w);
  for (int i = 0; i < libelles.size(); ++i) {
    auto* b = bouton::simple(libelles[i], w, "puce", nom + QLatin1Char('_') + QString::number(i));
    b->setCheckable(true);
    b->setChecked(i == coche);
    groupe->addButton(b, i);
    h->addWidget(b);
  }
  h->addStretch();
  // idClicked reacts to the user only, so checking a chip from code doesn't call choix.
  connect(groupe, &QButtonGroup::idClicked, this, [choix = std::move(choix)](int i) { choix(i); });
  return w;
}

// Each handler keeps the index i and reads _r.lignes again when it runs. The list must therefore
// not be reordered or shortened while the panel is open.
QWidget* EtiquettePanel::carteLigne(int i) {
  auto* carte = carte::cadre(this, QStringLiteral("ligne_") + _r.lignes[i].cle);
  auto* v = disposition::colonne(carte, {12, 8, 12, 8});
  auto* tete = new QHBoxLayout;
  auto* visible = new QCheckBox(_r.lignes[i].libelle, carte);
  visible->setObjectName(QStringLiteral("visible"));
  visible->setChecked(_r.lignes[i].visible);
  tete->addWidget(visible, 1);
  auto* gras = bouton::outil(QStringLiteral("B"), QStringLiteral("Gras"), carte, QStringLiteral("gras"),
                             _r.lignes[i].gras ? "icone-accent" : "icone");
  gras->setAccessibleName(QStringLiteral("Gras"));
  gras->setCheckable(true);
  gras->setChecked(_r.lignes[i].gras);
  connect(gras, &QToolButton::toggled, this, [this, i, gras](bool oui) {
    _r.lignes[i].gras = oui;
    // The icon's role follows the state, so that bold text shows on the button as well as in the
    // preview.
    theme::marquer(gras, "role", oui ? "icone-accent" : "icone");
    rafraichir();
  });
  tete->addWidget(gras);
  v->addLayout(tete);
  auto* details = new QWidget(carte);
  auto* vd = disposition::colonne(details, {});
  auto* texte = new QLineEdit(_r.lignes[i].texte, details);
  texte->setObjectName(QStringLiteral("texte"));
  texte->setAccessibleName(_r.lignes[i].libelle);
  connect(texte, &QLineEdit::textEdited, this, [this, i](const QString& t) {
    _r.lignes[i].texte = t;
    rafraichir();
  });
  vd->addWidget(texte);
  auto* rangTaille = new QHBoxLayout;
  rangTaille->addWidget(libelle::simple(QStringLiteral("Taille"), details));
  auto* taille = new QSlider(Qt::Horizontal, details);
  taille->setObjectName(QStringLiteral("taille"));
  taille->setAccessibleName(QStringLiteral("Taille"));
  taille->setRange(5, 24);
  // Set after the range, so that the stored size is held within 5 to 24, and before the label
  // below, which copies the slider's value and not the stored one.
  taille->setValue(int(std::lround(_r.lignes[i].taille)));
  auto* valeur = libelle::simple(QString::number(taille->value()), details);
  valeur->setMinimumWidth(24);
  connect(taille, &QSlider::valueChanged, this, [this, i, valeur](int t) {
    _r.lignes[i].taille = t;
    valeur->setText(QString::number(t));
    rafraichir();
  });
  rangTaille->addWidget(taille, 1);
  rangTaille->addWidget(valeur);
  vd->addLayout(rangTaille);
  auto* rangCouleurs = new QHBoxLayout;
  auto* groupe = new QButtonGroup(details);
  const auto& couleurs = ReglagesEtiquette::couleurs();
  for (int c = 0; c < couleurs.size(); ++c) {
    auto* p = new etiquettePanel::Pastille(couleurs[c], details);
    p->setObjectName(QStringLiteral("couleur_") + QString::number(c));
    p->setAccessibleName(QStringLiteral("Couleur ") + QString::number(c + 1));
    // A colour that isn't in the palette leaves all the dots unchecked, and the line keeps it
    // until a dot is clicked.
    p->setChecked(couleurs[c] == _r.lignes[i].couleur);
    groupe->addButton(p, c);
    rangCouleurs->addWidget(p);
  }
  rangCouleurs->addStretch();
  connect(groupe, &QButtonGroup::idClicked, this, [this, i](int c) {
    _r.lignes[i].couleur = ReglagesEtiquette::couleurs()[c];
    rafraichir();
  });
  vd->addLayout(rangCouleurs);
  // Set by hand for the opening state, since the handler below is connected after the box was
  // checked. Hiding the details keeps their contents.
  details->setVisible(_r.lignes[i].visible);
  v->addWidget(details);
  connect(visible, &QCheckBox::toggled, this, [this, i, details](bool oui) {
    _r.lignes[i].visible = oui;
    details->setVisible(oui);
    rafraichir();
  });
  return carte;
}

// Choosing a listed format can change the dimensions in _r, so the fields are brought back in
// line. A field is rewritten only if it differs, because setText() moves the cursor and clears the
// undo history.
void EtiquettePanel::majFormat() {
  _perso->setVisible(_r.format < 0);
  if (_largeur->text() != _r.largeur) _largeur->setText(_r.largeur);
  if (_hauteur->text() != _r.hauteur) _hauteur->setText(_r.hauteur);
  rafraichir();
}

// The common end of the changes that affect the drawing: it renews the width shown as a hint, then
// resizes and repaints the preview.
void EtiquettePanel::rafraichir() {
  _utile->setPlaceholderText(QStringLiteral("vide = ") + etiquettePanel::texteMm(_r.curW(), 0) +
                             QStringLiteral(" mm"));
  _apercu->majTaille();
}

// The minimum is checked here and not while typing, because "5" is a normal step on the way to
// "50". A refusal leaves the panel open with its settings intact.
void EtiquettePanel::generer() {
  if (_r.curW() < 10 || _r.curH() < 10) {
    Avis::info(QStringLiteral("Taille minimale 10 × 10 mm."), 4000, window());
    return;
  }
  done(kGenerer);
}

namespace etiquette {

namespace {
// Opens a dialog without blocking the event loop and resumes when it ends. Returns the dialog's
// result code, or -1 if it was destroyed without finishing.
QCoro::Task<int> attendrePanneau(QPointer<QDialog> d) {
  poserVoile(d);
  // The token belongs to the dialog, so it dies either when finished is emitted or with the dialog
  // itself. Both ways end the wait, where listening to finished alone would miss a destruction.
  QPointer<QObject> jeton = new QObject(d);
  auto resultat = std::make_shared<int>(-1);
  QObject::connect(d, &QDialog::finished, d, [jeton, resultat](int r) {
    *resultat = r;
    delete jeton.data();
  });
  d->open();
  co_await attendreTantQueVit(jeton, std::chrono::milliseconds(-1));
  co_return *resultat;
}
}  // namespace

namespace {
// The barcode is captured by value, because the function is called only after the panel has
// closed.
std::function<QString(const QByteArray&)> copieEnTexte(const QString& barcode) {
  return
      [barcode](const QByteArray& octets) { return copieTravail::ecrire(octets, prefixeFichier(barcode)); };
}
}  // namespace

QCoro::Task<> _genererEtiquette(QPointer<QWidget> ecran, Row produit) {
  if (!ecran) co_return;
  const QString barcode = produit.value(QStringLiteral("barcode")).toString().trimmed();
  const QString nom = produit.value(QStringLiteral("produit")).toString().trimmed();
  if (barcode.isEmpty()) {
    Avis::info(QStringLiteral("Ce produit n'a pas de code-barres."), 4000, ecran->window());
    co_return;
  }
  PreferencesStore& prefs = PreferencesStore::instance();
  const QString prix = prixAffiche(produit.value(QStringLiteral("pv")).toString(),
                                   produit.value(QStringLiteral("devise")).toString(),
                                   prefs.getString(QStringLiteral("devise")).value_or(QString()));
  // The chosen printers must be loaded first, since the label printer's format is passed to the
  // settings read just below.
  co_await ImprimantesChoisies::charger();
  if (!ecran) co_return;
  ReglagesEtiquette r =
      ReglagesEtiquette::lire(prefs, ImprimantesChoisies::formatDe(ImprimantesChoisies::etiquette()));
  r.lignes = TexteEtiquette::tous(
      prefs, barcode, prefs.getString(QStringLiteral("entreprise")).value_or(QString()), nom, prix);
  const std::function<QString(const QByteArray&)> copie = copieEnTexte(barcode);
  co_await _concevoir(ecran, r, barcode, copie);
}

// The parameters are taken by value so that they stay alive across the waits. ecrireCopie stores
// the PDF and returns its path; an empty path counts as a failure.
QCoro::Task<> _concevoir(QPointer<QWidget> ecran, ReglagesEtiquette r, QString barcode,
                         std::function<QString(const QByteArray&)> ecrireCopie, SortieEtiquette sortie) {
  PreferencesStore& prefs = PreferencesStore::instance();
  QPointer<EtiquettePanel> panneau = new EtiquettePanel(r, barcode, ecran);
  const int reponse = co_await attendrePanneau(QPointer<QDialog>(panneau.data()));
  // The panel can disappear together with its parent window, and there are then no settings left
  // to read.
  if (!panneau) co_return;
  r = panneau->reglages();
  // Comes before the test on the answer, so that a cancelled panel is released too.
  panneau->deleteLater();
  if (reponse != EtiquettePanel::kGenerer || !ecran) co_return;

  const double w = r.curW(), h = r.curH();
  const MiseEnPageEtiquette m = r.miseEnPage(barcode);
  QString fichier;
  QByteArray octets;
  try {
    // Settings are stored only once the user confirms; closing the panel leaves the preferences as
    // they were.
    r.enregistrer(prefs);
    octets = _buildEtiquettePdf(m);
    fichier = ecrireCopie(octets);
    if (fichier.isEmpty()) throw ErreurMeruva(copieTravail::texteEchec());
  } catch (const std::exception& e) {
    if (ecran) Avis::erreur(QStringLiteral("Erreur étiquette : ") + texteErreur(e), 4000, ecran->window());
    co_return;
  }
  if (!ecran) co_return;
  co_await _showEtiquetteOptions(ecran, fichier, octets, w, h, sortie);
}

namespace {
// One row of the action dialog. code becomes the dialog's result, so the values start at 10 to
// stay clear of QDialog's own 0 and 1 and of the -1 of attendrePanneau().
struct Bouton {
  const char* nom;
  const char* libelle;
  int code;
};

QDialog* construireOptions(QWidget* ecran) {
  auto* d = new QDialog(ecran->window());
  d->setObjectName(QStringLiteral("etiquetteGeneree"));
  d->setWindowTitle(QStringLiteral("Étiquette générée"));
  d->setMinimumWidth(360);
  auto* l = disposition::colonne(d, {24, 20, 24, 20}, 10);
  l->addWidget(libelle::simple(QStringLiteral("Étiquette générée"), d, "titre"));
  l->addWidget(libelle::simple(QStringLiteral("Choisissez une action"), d));
  // "Fermer" carries Rejected, the result that Escape gives as well, so both ways out lead to no
  // action.
  static const Bouton boutons[] = {{"imprimer", "🖨  Imprimer", 10},
                                   {"afficher", "👁  Afficher", 11},
                                   {"partager", "📤  Partager", 12},
                                   {"sauvegarder", "💾  Sauvegarder", 13},
                                   {"fermer", "Fermer", QDialog::Rejected}};
  for (const auto& b : boutons) {
    auto* bouton =
        bouton::simple(QString::fromUtf8(b.libelle), d,
                       b.code == 10 ? "primaire" : (b.code == QDialog::Rejected ? "discret" : "secondaire"),
                       QString::fromLatin1(b.nom), 40);
    QObject::connect(bouton, &QPushButton::clicked, d, [d, code = b.code] { d->done(code); });
    l->addWidget(bouton);
    if (b.code == 10) clavier::premierFocus(d, bouton);
  }
  return d;
}

ConstructeurPdf constructeur(QByteArray octets) {
  // The label is already made: whatever format the printer offers, the same bytes go.
  return [octets](FormatPdf) -> QCoro::Task<QByteArray> { co_return octets; };
}

}  // namespace

// Asks for one action and carries it out; after it, the dialog isn't shown again. Any other
// result, such as Rejected or -1, does nothing.
QCoro::Task<> _showEtiquetteOptions(QPointer<QWidget> ecran, QString fichier, QByteArray octets,
                                    double largeurMm, double hauteurMm, SortieEtiquette sortie) {
  if (!ecran) co_return;
  QPointer<QDialog> d = construireOptions(ecran);
  const int choix = co_await attendrePanneau(d);
  if (d) d->deleteLater();
  if (!ecran) co_return;
  if (choix == 10) {
    try {
      OptionsImpression o;
      // The page takes the label's own dimensions, the same curW() and curH() that were read
      // before the PDF was built.
      o.format = FormatPdf::etiquette(largeurMm, hauteurMm);
      o.nom = sortie.nomImpression;
      co_await ImpressionRoutee::layoutPdf(constructeur(octets), UsageImpression::etiquette, o);
    } catch (const std::exception& e) {
      if (ecran) Avis::erreur(QStringLiteral("Erreur impression : ") + texteErreur(e), 4000, ecran->window());
    }
  } else if (choix == 11) {
    // Opens the copy already written by _concevoir(), so showing the label creates no further
    // file.
    etiquettePanel::ouvrirLecteur(ecran, fichier);
  } else if (choix == 12) {
    partage::partagerOuSignaler(ecran, fichier, {}, QStringLiteral("Étiquette"));
  } else if (choix == 13) {
    try {
      const QString dossier = chemins::dossierDocuments(sortie.dossier);
      if (dossier.isEmpty())
        throw ErreurMeruva(QStringLiteral("Dossier ") + sortie.dossier + QStringLiteral(" inaccessible"));
      // Either keeps the name of the working copy or makes one from the current date and time, as
      // "etiquette_" followed by the stamp and ".pdf".
      const QString cible = QDir(dossier).filePath(
          sortie.nomDuFichier
              ? QFileInfo(fichier).fileName()
              : QStringLiteral("etiquette_") + QDateTime::currentDateTime().toString(formatsDate::kFichier) +
                    QStringLiteral(".pdf"));
      // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed save
      // leaves an earlier file of that name untouched. The byte count is compared as well, to
      // catch a short write.
      QSaveFile f(cible);
      if (!f.open(QIODevice::WriteOnly) || f.write(octets) != octets.size() || !f.commit())
        throw ErreurMeruva(f.errorString());
      if (sortie.nomDuFichier && ecran)
        Avis::info(QStringLiteral("Enregistré : ") + cible, 4000, ecran->window());
      if (ecran) etiquettePanel::ouvrirLecteur(ecran, cible);
    } catch (const std::exception& e) {
      if (ecran) Avis::erreur(QStringLiteral("Erreur sauvegarde : ") + texteErreur(e), 4000, ecran->window());
    }
  }
}

}  // namespace etiquette
