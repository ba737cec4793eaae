/*
 * Places a help button in a page's lower right corner and opens, on a click, a sheet with five
 * tabs: about, parents' area, tools, tutorial and team. showAideSheet assembles it from builder
 * functions; a button that leads elsewhere closes the sheet first, then opens a link, switches the
 * theme or pushes a screen on the page's navigator. Colours travel as functions and not as values,
 * so that the widgets can ask for them again after a theme change. The database version arrives
 * later from a coroutine, and QPointer guards cover a page or label that has gone by then.
 */
#include "guide/aide_flottant.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include "core/database_service.h"
#include "core/migration_service.h"
#include "core/taches.h"
#include "documents/selecteur_image.h"
#include "guide/contact_meruva.h"
#include "guide/contact_page.h"
#include "guide/guide_meruva_vue.h"
#include "guide/guide_widgets.h"
#include "guide/liens_meruva.h"
#include "guide/notre_equipe.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/feuille_bas.h"
#include "ui/fournisseur_theme.h"
#include "ui/images.h"
#include "ui/navigateur.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace aideFlottant {
namespace {
constexpr QColor kVertWhatsApp{0x25, 0xD3, 0x66};
constexpr QColor kVertTexteWhatsApp{0x12, 0x8C, 0x4B};
constexpr QColor kOrange{0xEF, 0x6C, 0x00};

// Writes a colour for a style sheet, with the opacity from 0 to 1 turned into 0 to 255: 0.18 gives
// 45.9, written as 46.
QString rgba(const QColor& c, double alpha) {
  return QStringLiteral("rgba(%1, %2, %3, %4)")
      .arg(c.red())
      .arg(c.green())
      .arg(c.blue())
      .arg(qRound(alpha * 255));
}

// A widget whose style sheet is rebuilt from the current theme at each palette or style change,
// so its brand colours follow a theme switch while the sheet is open.
template <typename W>
class Teinte : public W {
 public:
  // The style function comes first and the other arguments go to W's constructor. The style is
  // applied here at once, so the function runs before the caller has the new widget's pointer.
  template <typename... A>
  explicit Teinte(std::function<QString()> style, A&&... a)
      : W(std::forward<A>(a)...), _style(std::move(style)) {
    appliquer();
  }
  void appliquer() {
    const QString s = _style();
    // Setting a style sheet raises StyleChange, which comes back here through changeEvent. The
    // comparison ends that loop: on the second pass the text is the same and nothing is set.
    if (s != W::styleSheet()) W::setStyleSheet(s);
  }

 protected:
  void changeEvent(QEvent* e) override {
    W::changeEvent(e);
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::StyleChange) appliquer();
  }

 private:
  std::function<QString()> _style;
};

// A wrapping label whose colour follows the theme. Size and weight are set on the font, and the
// style sheet carries the colour alone, so a caller can still change the weight afterwards, as
// _action does.
QLabel* texteTeinte(QWidget* parent, const QString& texte, double taillePx, bool gras,
                    std::function<QColor()> couleur) {
  // HexArgb keeps the opacity, which the chevron's 0.7 relies on; name() without it would drop the
  // alpha.
  auto* l = new Teinte<QLabel>(
      [couleur] { return QStringLiteral("color: %1;").arg(couleur().name(QColor::HexArgb)); }, texte, parent);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  QFont f = l->font();
  f.setPixelSize(qRound(taillePx));
  f.setWeight(gras ? QFont::Bold : QFont::Normal);
  l->setFont(f);
  return l;
}
}  // namespace
}  // namespace aideFlottant

namespace {
// A tab holding one centred text; the equal stretches above and below keep it at mid-height.
// showAideSheet uses it when the parents' page is not registered.
QWidget* ongletTexteAide(const QString& texte, const QString& nom) {
  auto* w = new QWidget;
  w->setObjectName(nom);
  auto* l = disposition::colonne(w, {24, 24, 24, 24});
  QLabel* t = texteGuide(w, texte, 14, false, true);
  t->setAlignment(Qt::AlignCenter);
  l->addStretch();
  l->addWidget(t);
  l->addStretch();
  return w;
}
}  // namespace

namespace aideFlottant {
namespace {
// The maker's blue as it reads on the current background.
QColor bleu() { return bleuIconeGuide(); }
// The same under a white symbol: deep enough for it in both themes.
QColor fondBleu() { return theme::estSombre() ? QColor(0x3D, 0x6B, 0xC4) : kBleuGuide; }

// A round (or rounded square) badge of a colour with a white symbol.
class Pastille : public QWidget {
 public:
  // cote is the side and rayon the corner radius: 36 with 18 gives a disc, 42 with 12 a rounded
  // square.
  Pastille(QString symbole, int cote, int rayon, std::function<QColor()> couleur, QWidget* parent)
      : QWidget(parent), _symbole(std::move(symbole)), _rayon(rayon), _couleur(std::move(couleur)) {
    setFixedSize(cote, cote);
    // The badge sits on a tile that acts as one button, so mouse events must go through to the
    // tile.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Asked for at each paint, so a repaint is enough to show a new theme's colour.
    p.setBrush(_couleur());
    p.drawRoundedRect(QRectF(rect()), _rayon, _rayon);
    QFont f = font();
    f.setPixelSize(height() / 2);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, _symbole);
  }

 private:
  QString _symbole;
  int _rayon;
  std::function<QColor()> _couleur;
};

// A tile of the sheet: a box tinted with its colour, its badge, its texts and a chevron; the whole
// tile is one button.
class Tuile : public BoutonLigneGuide {
 public:
  // fond and bord are opacities from 0 to 1, applied to the same colour for the inside and the
  // outline.
  Tuile(std::function<QColor()> couleur, double fond, double bord, QWidget* parent)
      : BoutonLigneGuide(parent), _couleur(std::move(couleur)), _fond(fond), _bord(bord) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fond = _couleur();
    // Pressed wins over hovered. From a base of 0.10, the tile goes to 0.16 under the mouse and
    // 0.22 while held down. The cap keeps the sum within what setAlphaF accepts.
    fond.setAlphaF(std::min(1.0, _fond + (isDown() ? 0.12 : underMouse() ? 0.06 : 0)));
    QColor bord = _couleur();
    bord.setAlphaF(_bord);
    p.setBrush(fond);
    p.setPen(hasFocus() ? QPen(theme::couleurs().anneau, 2) : QPen(bord, 1));
    // A pen is centred on its path, so the 2-pixel focus ring extends 1 pixel outside it. The
    // inset of 1 keeps that half inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
  }

 private:
  std::function<QColor()> _couleur;
  double _fond, _bord;
};

// Adds the closing arrow and finishes the tile. Call it after the tile's other labels have been
// created, because it also makes them let the mouse through.
void chevron(Tuile* t, QHBoxLayout* l, std::function<QColor()> couleur) {
  l->addWidget(texteTeinte(t, QStringLiteral("›"), 22, true,
                           [couleur] {
                             QColor c = couleur();
                             c.setAlphaF(0.7);
                             return c;
                           }),
               0, Qt::AlignVCenter);
  // Finds the labels present at this moment, nested ones included. A label added later would take
  // the mouse events meant for the tile.
  for (QLabel* lab : t->findChildren<QLabel*>()) lab->setAttribute(Qt::WA_TransparentForMouseEvents);
}
}  // namespace

namespace {
// Builds a one-line action tile; the caller connects its click. couleur tints the box and the
// chevron, couleurTexte the label. couleurDisque is for a badge that needs a deeper shade under
// its white symbol; left empty, the badge takes couleur.
aideFlottant::Tuile* _action(QWidget* parent, const QString& nom, const QString& libelle,
                             const QString& symbole, std::function<QColor()> couleur,
                             std::function<QColor()> couleurTexte,
                             std::function<QColor()> couleurDisque = {}) {
  auto* t = new aideFlottant::Tuile(couleur, 0.10, 0.30, parent);
  t->setObjectName(nom);
  t->setAccessibleName(libelle);
  auto* l = disposition::ligne(t, {14, 14, 14, 14}, 14);
  l->addWidget(new aideFlottant::Pastille(symbole, 36, 18, couleurDisque ? couleurDisque : couleur, t));
  QLabel* texte = aideFlottant::texteTeinte(t, libelle, 15, false, couleurTexte);
  texte->setObjectName(QStringLiteral("libelleAction"));
  QFont f = texte->font();
  // texteTeinte offers bold or normal only, so the weight in between is set here.
  f.setWeight(QFont::DemiBold);
  texte->setFont(f);
  l->addWidget(texte, 1);
  aideFlottant::chevron(t, l, couleur);
  return t;
}

// One entry of the about tab: a symbol on the left, a title and its text on the right.
QWidget* _feature(QWidget* parent, const QString& symbole, const QString& titre, const QString& texte) {
  auto* w = new QWidget(parent);
  w->setObjectName(QStringLiteral("_feature"));
  auto* l = disposition::ligne(w, {0, 0, 0, 12}, 10);
  QLabel* icone = aideFlottant::texteTeinte(w, symbole, 20, true, aideFlottant::bleu);
  // A fixed width makes the titles of successive entries line up, whatever the width of their
  // symbols.
  icone->setFixedWidth(24);
  icone->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  l->addWidget(icone, 0, Qt::AlignTop);
  auto* v = disposition::colonne(2);
  QLabel* t = texteGuide(w, titre, 13.5, true);
  t->setObjectName(QStringLiteral("titreFeature"));
  v->addWidget(t);
  v->addWidget(texteGuide(w, texte, 12, false, true));
  l->addLayout(v, 1);
  return w;
}

QWidget* _sectorsWrap(QWidget* parent) {
  auto* w = new QWidget(parent);
  w->setObjectName(QStringLiteral("_sectorsWrap"));
  auto* puces = new DispositionPucesGuide(w, 6);
  puces->setContentsMargins(30, 14, 0, 0);
  for (const QString& nom : aideFlottant::secteurs()) {
    auto* puce = new aideFlottant::Teinte<QLabel>(
        [] {
          // Read inside the style function, so the chips change with the theme while the sheet is
          // open.
          const QString bord = aideFlottant::rgba(kBleuGuide, 0.18);
          if (theme::estSombre())
            return QStringLiteral(
                       "color: rgba(255, 255, 255, 179); background: rgba(255, 255, 255, 20); "
                       "border: 1px solid %1; border-radius: 10px; padding: 4px 9px;")
                .arg(bord);
          return QStringLiteral(
                     "color: #002060; background: %1; border: 1px solid %2; border-radius: 10px; "
                     "padding: 4px 9px;")
              .arg(aideFlottant::rgba(kBleuGuide, 0.06), bord);
        },
        nom, w);
    puce->setObjectName(QStringLiteral("puceSecteur"));
    puce->setTextFormat(Qt::PlainText);
    QFont f = puce->font();
    f.setPixelSize(11);
    f.setWeight(QFont::Medium);
    puce->setFont(f);
    puces->addWidget(puce);
  }
  return w;
}

// Wraps a tab's content in a scroll area. setWidget gives it ownership of contenu, so the builders
// can create their content without a parent.
QScrollArea* zoneDefilante(QWidget* contenu, const QString& nom) {
  auto* d = defilement::zone(nullptr, nom);
  contenu->setProperty("role", QStringLiteral("transparent"));
  d->setWidget(contenu);
  return d;
}

// Each link is handed over only once the sheet has gone; a device that cannot open it shows nothing.
QWidget* ongletAProposAide(QDialog* feuille) {
  auto* w = new QWidget;
  auto* l = disposition::colonne(w, {18, 14, 18, 24}, 0);
  // _action takes colours as functions; this wraps a colour that is the same in both themes.
  const auto fixe = [](QColor c) { return [c] { return c; }; };
  aideFlottant::Tuile* whatsapp = _action(
      w, QStringLiteral("actionWhatsApp"), QStringLiteral("Nous écrire sur WhatsApp"), QStringLiteral("✆"),
      fixe(aideFlottant::kVertWhatsApp),
      [] { return theme::estSombre() ? QColor(0x4C, 0xC3, 0x8A) : aideFlottant::kVertTexteWhatsApp; });
  // feuille is the context object, so the connection goes away with the sheet. accept() leads to
  // its deletion, but WA_DeleteOnClose defers that to the event loop, and the rest of the handler
  // still runs.
  QObject::connect(whatsapp, &QAbstractButton::clicked, feuille, [feuille] {
    feuille->accept();
    ouvreurLien::ouvrirExterne(ouvreurLien::lienWhatsApp(
        contactMeruva::chiffresSeuls(QString::fromUtf8(contactMeruva::kWhatsAppDefaut))));
  });
  l->addWidget(whatsapp);
  l->addSpacing(10);
  aideFlottant::Tuile* email =
      _action(w, QStringLiteral("actionEmail"), QStringLiteral("Nous envoyer un email"), QStringLiteral("✉"),
              aideFlottant::bleu, aideFlottant::bleu, aideFlottant::fondBleu);
  QObject::connect(email, &QAbstractButton::clicked, feuille, [feuille] {
    feuille->accept();
    QUrl u;
    u.setScheme(QStringLiteral("mailto"));
    u.setPath(QString::fromUtf8(contactMeruva::kEmailDefaut));
    // The query arrives already percent-encoded. StrictMode takes it as written, without the
    // corrections of the tolerant mode.
    u.setQuery(
        ContactPage::encodeQueryParameters({{QStringLiteral("subject"), QStringLiteral("Contact MERUVA")}}),
        QUrl::StrictMode);
    ouvreurLien::ouvrirExterne(u);
  });
  l->addWidget(email);
  l->addSpacing(10);
  // Without a theme provider, the current appearance decides. The value is read once, for the
  // label and the symbol; they need no update, since a click on this button closes the sheet.
  const bool sombre =
      FournisseurTheme::instance() ? FournisseurTheme::instance()->isDarkMode() : theme::estSombre();
  const auto violet = [] { return theme::estSombre() ? QColor(0xB3, 0x9D, 0xDB) : QColor(0x5E, 0x35, 0xB1); };
  // This variable has the same name as the theme namespace. The lambdas in its own initializer
  // still reach the namespace, because a name before :: is looked up among namespaces and types,
  // not variables.
  aideFlottant::Tuile* theme =
      _action(w, QStringLiteral("boutonTheme"),
              sombre ? QStringLiteral("Passer en mode clair") : QStringLiteral("Passer en mode sombre"),
              sombre ? QStringLiteral("☀") : QStringLiteral("☾"), violet, violet,
              [] { return theme::estSombre() ? QColor(0x7E, 0x57, 0xC2) : QColor(0x5E, 0x35, 0xB1); });
  // The sheet closes before the switch. With no provider, the click does nothing more than close
  // it.
  QObject::connect(theme, &QAbstractButton::clicked, feuille, [feuille] {
    feuille->accept();
    if (FournisseurTheme::instance()) FournisseurTheme::instance()->basculerTheme();
  });
  l->addWidget(theme);

  l->addSpacing(22);
  QLabel* titre =
      aideFlottant::texteTeinte(w, QStringLiteral("À propos de MERUVA"), 16, true, aideFlottant::bleu);
  titre->setObjectName(QStringLiteral("titreAPropos"));
  l->addWidget(titre);
  l->addSpacing(8);
  l->addWidget(
      texteGuide(w,
                 QStringLiteral("MERUVA est une solution de gestion complète qui s'adapte à votre métier : "
                                "gestion financière, opérations spécifiques du quotidien, stock, ventes, "
                                "services, facturation et rapports — pensée pour la réalité de chaque "
                                "activité."),
                 13.5));
  l->addSpacing(16);
  struct Trait {
    const char* symbole;
    const char* titre;
    const char* texte;
  };
  // Order matters at the end: the last entry's text finishes with a colon and introduces the
  // sector chips, which are added right after the loop. A new entry belongs before it.
  static const Trait traits[] = {
      {"⇅", "Avec ou sans Internet",
       "Travaillez hors ligne ; vos données se synchronisent automatiquement au retour de la connexion."},
      {"▣", "Multi-plateforme",
       "Disponible sur Android, Windows, iOS et macOS - vos données vous suivent partout."},
      {"☺", "Gestion des travailleurs & paie",
       "Paiement des salaires, avances sur salaire, états de paie, gestion des présences, et génération de "
       "cartes "
       "de service professionnelles et personnalisées."},
      {"¤", "Paiement par Mobile Money",
       "M-PESA, Orange Money, Airtel Money, Afrimoney. MERUVA ne détient aucun portefeuille : la "
       "redistribution "
       "est instantanée. Le client paie, l'argent arrive aussitôt sur le compte Mobile Money de "
       "l'entreprise, "
       "l'opération est validée et la facture imprimée."},
      {"✔", "Sécurisé - accès par rôle",
       "Chaque utilisateur n'accède qu'à ce qui le concerne (Admin, Caissier, Présence…)."},
      {"♡", "À l'écoute de nos clients",
       "Plus de 700 entreprises nous font déjà confiance. Nous écoutons vos suggestions pour que MERUVA "
       "s'adapte "
       "fidèlement à votre activité — de la gestion financière aux opérations spécifiques de votre "
       "quotidien."},
      {"▦", "Gestion multi-secteurs", "Un seul outil adapté à des dizaines de métiers :"},
  };
  for (const Trait& t : traits)
    l->addWidget(
        _feature(w, QString::fromUtf8(t.symbole), QString::fromUtf8(t.titre), QString::fromUtf8(t.texte)));
  l->addWidget(_sectorsWrap(w));
  l->addSpacing(18);
  l->addStretch(1);
  return zoneDefilante(w, QStringLiteral("ongletAPropos"));
}

// One tool: the sheet closes, then the tool opens over the sign-in page.
aideFlottant::Tuile* _toolTile(QDialog* feuille, QWidget* page, const char* ecran, const QString& titre,
                               const QString& texte, const QString& symbole) {
  // Created without a parent; ongletOutilsAide gives it one as soon as it gets the tile back.
  auto* t = new aideFlottant::Tuile(aideFlottant::bleu, 0.06, 0.25, nullptr);
  t->setObjectName(QStringLiteral("outil_") + QString::fromLatin1(ecran));
  t->setAccessibleName(titre);
  auto* l = disposition::ligne(t, {14, 14, 14, 14}, 14);
  l->addWidget(new aideFlottant::Pastille(symbole, 42, 12, aideFlottant::fondBleu, t), 0, Qt::AlignTop);
  auto* v = disposition::colonne(2);
  v->addWidget(texteGuide(t, titre, 16, true));
  v->addWidget(texteGuide(t, texte, 12, false, true));
  l->addLayout(v, 1);
  aideFlottant::chevron(t, l, aideFlottant::bleu);
  // Watches the page, which the handler needs after closing the sheet. If the page has gone, or
  // has no navigator, the click just closes the sheet.
  QPointer<QWidget> garde(page);
  const QString nom = QString::fromLatin1(ecran);
  QObject::connect(t, &QAbstractButton::clicked, feuille, [feuille, garde, nom] {
    feuille->accept();
    if (Navigateur* nav = garde ? Navigateur::de(garde) : nullptr) nav->push(nom, {});
  });
  return t;
}

QWidget* ongletOutilsAide(QDialog* feuille, QWidget* page) {
  auto* w = new QWidget;
  auto* l = disposition::colonne(w, {18, 18, 18, 24}, 0);
  QLabel* titre = aideFlottant::texteTeinte(w, QStringLiteral("Outils MERUVA"), 18, true, aideFlottant::bleu);
  titre->setObjectName(QStringLiteral("titreOutils"));
  l->addWidget(titre);
  l->addSpacing(6);
  l->addWidget(
      texteGuide(w, QStringLiteral("Des utilitaires pratiques, directement dans l'application."), 13));
  l->addSpacing(16);
  struct Outil {
    // Serves twice: as the screen name given to the navigator, and after "outil_" in the tile's
    // object name, such as outil_CallivaScreen.
    const char* ecran;
    const char* titre;
    const char* texte;
    const char* symbole;
  };
  static const Outil outils[] = {
      {"CallivaScreen", "Calliva", "Modifier un document : ajouter des mentions, signer et exporter en PDF.",
       "✎"},
      {"PrinterServicesScreen", "MERUVA Printer Services",
       "Connecter et tester une imprimante — ticket, facture A4, étiquette. Aucun compte requis.", "⎙"},
      {"BrivexBareCodeScreen", "BrivexBareCode",
       "Créer des codes-barres et des QR pour vos produits, puis imprimer leurs étiquettes. Aucun compte "
       "requis.",
       "▦"},
  };
  for (const Outil& o : outils) {
    aideFlottant::Tuile* t = _toolTile(feuille, page, o.ecran, QString::fromUtf8(o.titre),
                                       QString::fromUtf8(o.texte), QString::fromUtf8(o.symbole));
    // The tile has no parent until here; from now on the tab's content owns it.
    t->setParent(w);
    l->addWidget(t);
    l->addSpacing(12);
  }
  l->addStretch(1);
  return zoneDefilante(w, QStringLiteral("_OutilsTabView"));
}
}  // namespace

namespace {
// A shop front, drawn in the button's colour.
QIcon iconeBoutique(const QColor& c) {
  // Drawn at 32 pixels for an icon shown at 16, which leaves enough detail for a screen with a
  // scale of 2.
  QPixmap px(32, 32);
  px.fill(Qt::transparent);
  QPainter p(&px);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(c, 2.6));
  p.setBrush(Qt::NoBrush);
  // The walls, then the door inside them, both as outlines; the filled shape after them is the
  // roof, wider at its base than the walls.
  p.drawRect(QRectF(6, 14, 20, 14));
  p.drawRect(QRectF(13, 19, 6, 9));
  p.setBrush(c);
  p.drawPolygon(QPolygonF({QPointF(4, 13), QPointF(8, 5), QPointF(24, 5), QPointF(28, 13)}));
  return QIcon(px);
}

// Its label follows the window's width, as the sheet is resized.
class FeuilleAide : public QDialog {
 public:
  // The page is held through a QPointer and may be null; the button's label is then left as it is.
  FeuilleAide(QWidget* page) : QDialog(page, Qt::FramelessWindowHint | Qt::Dialog), _page(page) {}
  // Filled in by _BoutonBoutique. Until then a resize finds it null and changes nothing.
  QPushButton* boutique = nullptr;
  void etiqueter() {
    // The width that counts is that of the page's window, not of the sheet, which showAideSheet
    // keeps to 760 at most.
    if (boutique && _page) boutique->setText(aideFlottant::libelleBoutique(_page->window()->width()));
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QDialog::resizeEvent(e);
    etiqueter();
  }

 private:
  QPointer<QWidget> _page;
};
}  // namespace
}  // namespace aideFlottant

namespace {
QPushButton* _BoutonBoutique(aideFlottant::FeuilleAide* feuille, QWidget* page) {
  // The icon is drawn in the colour too, so the style brings it along.
  auto bouton = std::make_shared<QPointer<QPushButton>>();
  // The style function needs the button, yet Teinte calls it while the button is still being
  // constructed. The shared QPointer resolves this: empty during that first call, it is filled
  // just after the constructor returns, and later theme changes find the button through it.
  auto* b = new aideFlottant::Teinte<QPushButton>(
      [bouton] {
        if (*bouton) (*bouton)->setIcon(aideFlottant::iconeBoutique(aideFlottant::bleu()));
        const QString c = aideFlottant::bleu().name();
        return QStringLiteral(
                   "QPushButton { min-height: 30px; border-radius: 16px; border: 1px solid %1; color: "
                   "%1; background: transparent; padding: 0 12px; font-size: 12px; }"
                   "QPushButton:hover { background: %2; }"
                   "QPushButton:focus { border: 2px solid %3; }")
            .arg(c, aideFlottant::rgba(aideFlottant::bleu(), 0.08), theme::couleurs().anneau.name());
      },
      feuille);
  *bouton = b;
  b->setObjectName(QStringLiteral("_BoutonBoutique"));
  // Push buttons in a dialog are auto-default, so Enter could trigger this one. Enter is reserved
  // for the action set in showAideSheet.
  b->setAutoDefault(false);
  b->setCursor(Qt::PointingHandCursor);
  // The first icon has to be set here, since the style function ran before it could reach the
  // button.
  b->setIcon(aideFlottant::iconeBoutique(aideFlottant::bleu()));
  b->setIconSize(QSize(16, 16));
  feuille->boutique = b;
  // Gives the button its text at once, without waiting for the sheet's next resize.
  feuille->etiqueter();
  QPointer<QWidget> garde(page);
  // As with the tools, the sheet closes first and the screen is pushed on the navigator of the
  // page behind it.
  QObject::connect(b, &QPushButton::clicked, feuille, [feuille, garde] {
    feuille->accept();
    if (Navigateur* nav = garde ? Navigateur::de(garde) : nullptr)
      nav->push(QStringLiteral("_EcranWeb"),
                {{QStringLiteral("titre"), QStringLiteral("Notre boutique")},
                 {QStringLiteral("url"), LiensMeruva::adresseBoutique().toString()}});
  });
  return b;
}

// The version the local database has reached, or nothing when the database cannot be opened or
// read. Exceptions stop here because the line is informative: on failure it stays hidden and the
// sheet works as usual.
QCoro::Task<std::optional<int>> _atteinte() {
  try {
    Executor* db = co_await DatabaseService::instance().database();
    if (!db) co_return std::nullopt;
    co_return MigrationService::versionAtteinte(*db);
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
}

// The version line and under it the database line, both read each time the sheet is built.
QWidget* _VersionLabel(QWidget* parent) {
  auto* w = new QWidget(parent);
  w->setObjectName(QStringLiteral("_VersionLabel"));
  const QString version = aideFlottant::ligneVersion();
  // Without an application version there is neither line: a thin spacer takes their place and the
  // database is not queried.
  if (version.isEmpty()) {
    w->setFixedHeight(2);
    return w;
  }
  auto* l = disposition::colonne(w, {}, 1);
  QLabel* v = texteGuide(w, version, 10.5, false, true);
  v->setObjectName(QStringLiteral("texteVersion"));
  l->addWidget(v);
  auto* base = new aideFlottant::Teinte<QLabel>(
      [w] {
        // Stored as a property on the container, so the colour can change when the answer arrives.
        // Until it is set, it reads as false and gives the discreet colour.
        return w->property("enRetard").toBool()
                   ? QStringLiteral("color: %1;").arg(aideFlottant::kOrange.name())
                   : QStringLiteral("color: %1;").arg(couleurDiscreteGuide().name());
      },
      w);
  base->setObjectName(QStringLiteral("_VersionBase"));
  base->setTextFormat(Qt::PlainText);
  base->setAlignment(Qt::AlignHCenter);
  QFont f = base->font();
  f.setPixelSize(10);
  base->setFont(f);
  // Hidden until there is something to show. It stays so if the database gives no answer or
  // ligneBase returns an empty text.
  base->hide();
  l->addWidget(base);
  QPointer<aideFlottant::Teinte<QLabel>> garde(base);
  // The guard is passed as a parameter and not captured. A coroutine keeps its parameters in its
  // own frame, whereas captures belong to the lambda object, a temporary that is destroyed at the
  // end of this statement, while the task may still be waiting.
  lancerTache(
      [](QPointer<aideFlottant::Teinte<QLabel>> g) -> QCoro::Task<> {
        const std::optional<int> atteinte = co_await _atteinte();
        // The sheet may have been closed during the wait, taking the label with it; the guard is
        // then null and must be tested before any use.
        if (!g || !atteinte) co_return;
        const aideFlottant::LigneBase ligne =
            aideFlottant::ligneBase(*atteinte, MigrationService::kVersionCible);
        if (ligne.texte.isEmpty()) co_return;
        // The property comes before appliquer, whose style function reads it. Setting it on the
        // container does not raise a palette or style change on the label, hence the explicit
        // call.
        g->parentWidget()->setProperty("enRetard", ligne.enRetard);
        g->setText(ligne.texte);
        g->appliquer();
        g->show();
      }(garde),
      QStringLiteral("Version de la base"));
  return w;
}
}  // namespace

namespace aideFlottant {
QString ligneVersion() {
  const QString version = QCoreApplication::applicationVersion();
  if (version.isEmpty()) return {};
  const QString build = QCoreApplication::instance()->property("buildNumber").toString();
  return QStringLiteral("Version ") + version + QStringLiteral(" (build ") + build + QLatin1Char(')');
}

// Describes the database version against the one this program expects. With 41 reached and 43
// expected, the text is "Base de données : v41 sur v43 — mise à jour en cours" and the late flag
// is set. With 43 or more, it is the reached version alone, with no flag. Zero or less counts as
// unknown and gives an empty text.
LigneBase ligneBase(int atteinte, int cible) {
  if (atteinte <= 0) return {};
  const QString texte = QStringLiteral("Base de données : v") + QString::number(atteinte);
  if (atteinte >= cible) return {texte, false};
  return {
      texte + QStringLiteral(" sur v") + QString::number(cible) + QStringLiteral(" — mise à jour en cours"),
      true};
}

// The short label starts just under 360: a window 359 wide gets "Boutique", one of 360 "Notre
// boutique".
QString libelleBoutique(int largeurFenetre) {
  return largeurFenetre >= 360 ? QStringLiteral("Notre boutique") : QStringLiteral("Boutique");
}

const QStringList& secteurs() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const QStringList noms = {"Vente en gros et détail",
                                   "Supermarché",
                                   "Salon de beauté",
                                   "Salon de coiffure mixte",
                                   "Pressing",
                                   "Pharmacie",
                                   "Hôpital",
                                   "Clinique",
                                   "Centre de santé",
                                   "Cabinet médical",
                                   "Fast-food",
                                   "Restaurant",
                                   "Hôtel",
                                   "Appartements",
                                   "Bar et terrasse",
                                   "Location des biens",
                                   "Imprimerie",
                                   "École",
                                   "Université",
                                   "Centre de formation",
                                   "Salle de jeux",
                                   "Cybercafé et bureautique",
                                   "Photographie",
                                   "Agence de voyage",
                                   "PME",
                                   "Boulangerie / Pâtisserie",
                                   "ONG",
                                   "Transport et logistique",
                                   "Location de bus",
                                   "Agence de fret",
                                   "Épargne et crédit",
                                   "Épargne à la carte",
                                   "Change et Mobile Money",
                                   "Collecte des taxes",
                                   "Station-service",
                                   "Service abonnement",
                                   "Salle de sport",
                                   "Parking"};
  return noms;
}
}  // namespace aideFlottant

// Opens the sheet and returns at once, without waiting for it to close. The sheet deletes itself
// on closing, so a caller must not delete it, and should hold the pointer in a QPointer if it
// keeps it.
QDialog* showAideSheet(QWidget* page) {
  auto* feuille = new aideFlottant::FeuilleAide(page);
  feuille->setObjectName(QStringLiteral("feuilleAide"));
  feuille->setAttribute(Qt::WA_DeleteOnClose);
  feuille->setAttribute(Qt::WA_StyledBackground);
  feuille->setProperty("role", "feuille");
  feuille->setWindowTitle(QStringLiteral("Aide & à propos"));
  auto* racine = disposition::colonne(feuille, {0, 10, 0, 0}, 0);

  auto* poignee = new QFrame(feuille);
  poignee->setObjectName(QStringLiteral("poigneeAide"));
  poignee->setFixedSize(42, 4);
  poignee->setStyleSheet(QStringLiteral("QFrame#poigneeAide { background: #BDBDBD; border-radius: 2px; }"));
  racine->addWidget(poignee, 0, Qt::AlignHCenter);
  racine->addSpacing(12);

  auto* haut = disposition::ligne(nullptr, {18, 0, 18, 0}, 0);
  const QString logo = QStringLiteral("assets/images/logomeruva.png");
  // The heading does without its logo when the image is absent.
  if (images::existe(logo)) {
    const QSizeF n = images::tailleNaturelle(logo);
    // Scales the width to a height of 34: a 300 by 100 image gives 102. A 500 by 100 one would
    // give 170 and is held to 120 below. An image with no height falls back to a square, which
    // avoids dividing by zero.
    const int largeur = n.height() > 0 ? qRound(34 * n.width() / n.height()) : 34;
    auto* image = new ImageTheme(logo, QSize(std::min(largeur, 120), 34), feuille);
    image->setObjectName(QStringLiteral("logoAide"));
    haut->addWidget(image, 0, Qt::AlignVCenter);
    haut->addSpacing(10);
  }
  auto* colonne = disposition::colonne(0);
  QLabel* titre = texteGuide(feuille, QStringLiteral("Aide & à propos"), 17, true);
  titre->setObjectName(QStringLiteral("titreAide"));
  titre->setWordWrap(false);
  colonne->addWidget(titre);
  colonne->addWidget(_VersionLabel(feuille), 0, Qt::AlignLeft);
  haut->addLayout(colonne, 1);
  haut->addSpacing(8);
  haut->addWidget(_BoutonBoutique(feuille, page), 0, Qt::AlignVCenter);
  racine->addLayout(haut);
  racine->addSpacing(8);

  auto* onglets = new aideFlottant::Teinte<QTabWidget>(
      [] {
        return QStringLiteral(
                   "QTabBar::tab { color: %1; } QTabBar::tab:selected { color: %2; border-bottom: 2px "
                   "solid %2; }")
            .arg(couleurDiscreteGuide().name(), aideFlottant::bleu().name());
      },
      feuille);
  onglets->setObjectName(QStringLiteral("ongletsAide"));
  onglets->setDocumentMode(true);
  onglets->addTab(ongletAProposAide(feuille), QStringLiteral("À propos"));
  // The parents' tab comes from the page registry, so this code does not depend on its class. The
  // pointer is kept for the Enter key's action below.
  QWidget* parent =
      Pages::existe(QStringLiteral("_ParentTabView"))
          ? Pages::creer(QStringLiteral("_ParentTabView"))
          : ongletTexteAide(QStringLiteral("Espace Parent indisponible."), QStringLiteral("_ParentTabView"));
  onglets->addTab(parent, QStringLiteral("Espace Parent"));
  onglets->addTab(ongletOutilsAide(feuille, page), QStringLiteral("Outils"));
  auto* tutoriel = new GuideMeruvaVue(QString());
  onglets->addTab(tutoriel, QStringLiteral("Tutoriel"));
  onglets->addTab(new NotreEquipeVue(QStringLiteral("groupe-vorsa"), kBleuGuide),
                  QStringLiteral("Notre équipe"));
  racine->addWidget(onglets, 1);

  // Enter runs the parents' tab's own button there, and closes the sheet elsewhere.
  clavier::actionPrincipale(feuille, [feuille, onglets, parent] {
    if (onglets->currentWidget() == parent) {
      // The button is looked up at each press, as it may be absent or disabled at that moment. In
      // that case Enter does nothing on this tab; it does not close the sheet.
      if (auto* b = parent->findChild<QPushButton*>(QStringLiteral("voirEnfants")); b && b->isEnabled())
        b->click();
      return;
    }
    feuille->accept();
  });
  clavier::retour(feuille);
  // Found by the object name given in ongletAProposAide; renaming it there would lose the initial
  // focus without any error.
  if (auto* theme = feuille->findChild<QAbstractButton*>(QStringLiteral("boutonTheme")))
    clavier::premierFocus(feuille, theme);
  if (QWidget* fenetre = page ? page->window() : nullptr) {
    // The sheet takes 86% of the window's height and its full width up to 760: a window of 1280 by
    // 800 gives 760 by 688. This is done before open(), so that the sheet appears already in
    // place. Without a page, this placement is skipped.
    const int h = fenetre->height() * 86 / 100;
    const int w = std::min(fenetre->width(), 760);
    poserEnBas(feuille, fenetre, QSize(w, h));
  }
  poserVoile(feuille);
  feuille->open();
  return feuille;
}

// page must not be null: it is the button's parent, and its events are watched from here on.
AideFab::AideFab(QWidget* page) : QToolButton(page) {
  setObjectName(QStringLiteral("boutonAide"));
  setText(QStringLiteral("?"));
  setToolTip(QStringLiteral("Aide & à propos"));
  setAccessibleName(QStringLiteral("Aide & à propos"));
  setFixedSize(44, 44);
  setCursor(Qt::PointingHandCursor);
  setProperty("role", "aide");
  // A child is not told when its parent is resized, so the button watches the page's events to
  // keep its corner.
  page->installEventFilter(this);
  connect(this, &QToolButton::clicked, this, [page] { showAideSheet(page); });
  // Sets the first position without waiting for an event from the page.
  placer();
}

bool AideFab::eventFilter(QObject* o, QEvent* e) {
  // Show is handled as well as Resize, so the position is brought up to date whenever the page
  // appears. The events are observed and then passed on, not consumed.
  if (e->type() == QEvent::Resize || e->type() == QEvent::Show) placer();
  return QToolButton::eventFilter(o, e);
}

void AideFab::placer() {
  if (QWidget* p = parentWidget()) {
    // Keeps 16 pixels from the right and bottom edges: on a page of 400 by 700, the 44-pixel
    // button goes to (340, 640).
    move(p->width() - width() - 16, p->height() - height() - 16);
    // Widgets added to the page after the button would otherwise cover it.
    raise();
  }
}
