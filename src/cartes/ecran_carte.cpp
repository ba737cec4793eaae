/*
 * Runs the screen on which a card is previewed, styled and turned into a PDF. The choices live in
 * one state object: a tap changes it, redraws, then saves it, and redessiner brings the controls
 * back in line with it. demarrer builds the page, then starts the loading that replaces the
 * waiting page. Photo storage, editors, template exchange and PDFs run as coroutines, which keep a
 * guarded pointer to the screen because it may be closed while they wait. Each card kind adapts
 * the whole through virtual hooks.
 */
#include "cartes/ecran_carte.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "cartes/apercus_carte.h"
#include "cartes/editeur_modele.h"
#include "cartes/editeur_reglages.h"
#include "cartes/faces_carte.h"
#include "cartes/faces_modele.h"
#include "cartes/options_carte.h"
#include "cartes/sources_carte.h"
#include "core/erreur.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "documents/icones_documents.h"
#include "documents/photo_picker_avatar.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/icone_theme.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace {
constexpr QRgb kBleuEcranCarte = 0xFF002060;
constexpr QRgb kOrangeEcranCarte = 0xFFF57C00;

// One exchange object shared by all card screens, created on first use. Its functions are empty
// until setServeurPaquets fills them.
cartes::ServeurPaquets& serveurPaquetsEcran() {
  static cartes::ServeurPaquets s;
  return s;
}

// The co_return that is never reached makes this a coroutine. The error is therefore carried by
// the task to whoever awaits it, instead of being thrown at the call.
QCoro::Task<QString> sansServeurPaquets(QString) {
  throw ErreurMeruva(QStringLiteral("Échange des modèles indisponible"));
  co_return QString();
}

QCoro::Task<> sansEnvoiPaquets(QString, QString) {
  throw ErreurMeruva(QStringLiteral("Échange des modèles indisponible"));
  co_return;
}

// Works on a copy, so the shared object keeps its empty functions and a server set later is still
// taken up. The callers get two functions they can call without testing them.
cartes::ServeurPaquets serveurPaquetsActif() {
  cartes::ServeurPaquets s = serveurPaquetsEcran();
  if (!s.telecharger) s.telecharger = [](QString k) { return sansServeurPaquets(std::move(k)); };
  if (!s.envoyer)
    s.envoyer = [](QString b, QString k) { return sansEnvoiPaquets(std::move(b), std::move(k)); };
  return s;
}

QLabel* titreEcranCarte(const QString& texte, QWidget* parent) {
  QLabel* l = libelle::enveloppe(texte, parent);
  QFont f = l->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.1);
  l->setFont(f);
  return l;
}

QLabel* noteEcranCarte(const QString& texte, QWidget* parent) {
  QLabel* l = libelle::enveloppe(texte, parent, "discret");
  l->setAlignment(Qt::AlignHCenter);
  QFont f = l->font();
  f.setPointSizeF(f.pointSizeF() * 0.9);
  l->setFont(f);
  return l;
}

QIcon iconePinceau(std::function<QColor()> couleur) {
  return iconeTheme(
      [](QPainter& p, const QSizeF& t, const QColor& c) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c, t.width() / 9, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(t.width() * 0.8, t.height() * 0.15), QPointF(t.width() * 0.42, t.height() * 0.55));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        QPainterPath poil;
        poil.moveTo(t.width() * 0.42, t.height() * 0.5);
        poil.quadTo(t.width() * 0.15, t.height() * 0.55, t.width() * 0.18, t.height() * 0.85);
        poil.quadTo(t.width() * 0.5, t.height() * 0.85, t.width() * 0.5, t.height() * 0.6);
        poil.closeSubpath();
        p.drawPath(poil);
      },
      std::move(couleur));
}

QIcon iconePlus() {
  return iconeTheme([](QPainter& p, const QSizeF& t, const QColor& c) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c, t.width() / 9, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(t.width() * 0.5, t.height() * 0.2), QPointF(t.width() * 0.5, t.height() * 0.8));
    p.drawLine(QPointF(t.width() * 0.2, t.height() * 0.5), QPointF(t.width() * 0.8, t.height() * 0.5));
  });
}

QIcon iconeCrayon() {
  return iconeTheme([](QPainter& p, const QSizeF& t, const QColor& c) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c, t.width() / 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPolygonF corps;
    corps << QPointF(t.width() * 0.2, t.height() * 0.8) << QPointF(t.width() * 0.25, t.height() * 0.6)
          << QPointF(t.width() * 0.65, t.height() * 0.2) << QPointF(t.width() * 0.8, t.height() * 0.35)
          << QPointF(t.width() * 0.4, t.height() * 0.75);
    p.drawPolygon(corps);
  });
}

QIcon iconeCopie() {
  return iconeTheme([](QPainter& p, const QSizeF& t, const QColor& c) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c, t.width() / 11));
    p.drawRoundedRect(QRectF(t.width() * 0.18, t.height() * 0.18, t.width() * 0.45, t.height() * 0.5), 2, 2);
    p.drawRoundedRect(QRectF(t.width() * 0.37, t.height() * 0.32, t.width() * 0.45, t.height() * 0.5), 2, 2);
  });
}

QIcon iconeCurseurs() {
  return iconeTheme([](QPainter& p, const QSizeF& t, const QColor& c) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c, t.width() / 11, Qt::SolidLine, Qt::RoundCap));
    // The lines stand at 25, 50 and 75 % of the height and their knobs at 30, 50 and 70 % of the
    // width, so the knobs step across.
    for (int i = 0; i < 3; ++i) {
      const double y = t.height() * (0.25 + 0.25 * i);
      p.drawLine(QPointF(t.width() * 0.15, y), QPointF(t.width() * 0.85, y));
      p.setBrush(c);
      p.drawEllipse(QPointF(t.width() * (0.3 + 0.2 * i), y), t.width() * 0.07, t.width() * 0.07);
    }
  });
}

QIcon iconeGroupe() {
  return iconeTheme(
      [](QPainter& p, const QSizeF& t, const QColor& c) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        for (double x : {0.32, 0.68}) {
          p.drawEllipse(QPointF(t.width() * x, t.height() * 0.35), t.width() * 0.12, t.width() * 0.12);
          // A chord from 0 to 180 degrees keeps the upper half of the ellipse, which makes the
          // shoulders under each head.
          p.drawChord(QRectF(t.width() * (x - 0.2), t.height() * 0.55, t.width() * 0.4, t.height() * 0.5), 0,
                      180 * 16);
        }
      },
      [] { return QColor(Qt::white); });
}

QIcon iconeNuage(bool monte) {
  return iconeTheme([monte](QPainter& p, const QSizeF& t, const QColor& c) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c, t.width() / 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath n;
    n.moveTo(t.width() * 0.25, t.height() * 0.7);
    n.arcTo(QRectF(t.width() * 0.08, t.height() * 0.4, t.width() * 0.3, t.height() * 0.3), 270, -180);
    n.arcTo(QRectF(t.width() * 0.28, t.height() * 0.22, t.width() * 0.4, t.height() * 0.4), 160, -150);
    n.arcTo(QRectF(t.width() * 0.62, t.height() * 0.4, t.width() * 0.3, t.height() * 0.3), 90, -180);
    n.closeSubpath();
    p.drawPath(n);
    const double x = t.width() * 0.5;
    const double haut = t.height() * 0.45;
    const double bas = t.height() * 0.65;
    p.drawLine(QPointF(x, haut), QPointF(x, bas));
    // One drawing serves both ways: going up, the tip is the top end and the barbs fall 8 % below
    // it; going down, the tip is the bottom end and the barbs rise.
    const double pointe = monte ? haut : bas;
    const double dos = monte ? t.height() * 0.08 : -t.height() * 0.08;
    p.drawLine(QPointF(x, pointe), QPointF(x - t.width() * 0.08, pointe + dos));
    p.drawLine(QPointF(x, pointe), QPointF(x + t.width() * 0.08, pointe + dos));
  });
}

QIcon iconeFleche(bool monte) {
  return iconeTheme([monte](QPainter& p, const QSizeF& t, const QColor& c) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c, t.width() / 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const double x = t.width() * 0.5;
    const double pointe = t.height() * (monte ? 0.18 : 0.7);
    const double queue = t.height() * (monte ? 0.7 : 0.18);
    const double dos = monte ? t.height() * 0.18 : -t.height() * 0.18;
    p.drawLine(QPointF(x, queue), QPointF(x, pointe));
    p.drawLine(QPointF(x, pointe), QPointF(x - t.width() * 0.18, pointe + dos));
    p.drawLine(QPointF(x, pointe), QPointF(x + t.width() * 0.18, pointe + dos));
    p.drawLine(QPointF(t.width() * 0.2, t.height() * 0.85), QPointF(t.width() * 0.8, t.height() * 0.85));
  });
}

// One palette: a rounded square of its main colour with a disc of its accent, black-rimmed when chosen.
class NuancierCarte : public QAbstractButton {
 public:
  NuancierCarte(int index, QWidget* parent) : QAbstractButton(parent), _index(index) {
    setCheckable(true);
    setFixedSize(46, 46);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // A swatch shows no text, so the palette's name is given to screen readers and to the tool
    // tip.
    setAccessibleName(QString::fromUtf8(cartes::palette(index).name));
    setToolTip(accessibleName());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette& pal = cartes::palette(_index);
    // Inset by 1.5, since half of the 2.5 rim falls outside the shape and would be cut at the
    // widget's edge.
    const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    // The chosen one is rimmed in the text colour: black in the light theme, readable in the dark one.
    p.setPen(isChecked() ? QPen(theme::texte(), 2.5) : Qt::NoPen);
    // The focus rim is drawn on unchosen swatches only; on the chosen one it would replace the rim
    // that marks the choice.
    if (hasFocus() && !isChecked()) p.setPen(QPen(theme::accent(), 2));
    p.setBrush(QColor::fromRgba(pal.primary));
    p.drawRoundedRect(r, 10, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(pal.accent));
    p.drawEllipse(QRectF(r.right() - 5 - 14, r.bottom() - 5 - 14, 14, 14));
  }

 private:
  int _index;
};

QPushButton* boutonTexteCarte(const QString& texte, const QIcon& icone, const char* nom, QWidget* parent) {
  auto* b = new QPushButton(icone, texte, parent);
  b->setObjectName(QString::fromLatin1(nom));
  b->setProperty("role", "lien");
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

// The ring that stands in a generate button's icon while a PDF is made.
Anneau* anneauBouton(QPushButton* b) {
  auto* a = new Anneau(16, b);
  a->setEpaisseur(2);
  a->setCouleur(Qt::white);
  // Centred on the size hint, as the button has no final height yet. redessiner centres it again
  // on the real one: 46 high gives (46 - 16) / 2 = 15.
  a->move(14, (b->sizeHint().height() - 16) / 2);
  a->hide();
  return a;
}
}  // namespace

namespace cartes {
// A missing argument, or one that is not a map, gives an empty row rather than an error.
Row ligneArgument(const QVariant& valeur) { return valeur.toMap(); }

QList<Row> listeArgument(const QVariant& valeur) {
  QList<Row> l;
  // An entry that is not a map still adds an empty row, so the list keeps its length.
  for (const QVariant& v : valeur.toList()) l.append(v.toMap());
  return l;
}
}  // namespace cartes

// Applies to the screens already open too, as each menu choice reads the shared object afresh.
void EcranCarte::setServeurPaquets(cartes::ServeurPaquets serveur) {
  serveurPaquetsEcran() = std::move(serveur);
}

// Builds only the title bar, the menu and the waiting page. The rest waits for demarrer, which the
// derived class calls once its own part exists.
EcranCarte::EcranCarte(GenreCarte genre, const QString& titre, const QString& legendePhoto, Row titulaire,
                       QList<Row> titulaires, QWidget* parent)
    : QWidget(parent),
      _titulaire(std::move(titulaire)),
      _titulaires(std::move(titulaires)),
      _legendePhoto(legendePhoto),
      _genre(genre) {
  // `_titulaire` is the holder this screen was opened for; `_actif` is the row being drawn or
  // printed. A bulk run moves the second along its list, then sets it back to the first.
  _actif = _titulaire;
  // Set before the state is loaded, because construireCorps already asks the profile whether the
  // photo can be switched off.
  _etat.profil = &ProfilCarte::de(genre);
  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  racine->addWidget(barreTitre(this, titre, &droite));
  QToolButton* menu =
      boutonMenu(this, QStringLiteral("menuModeles"), QStringLiteral("Modèles personnalisés"));
  auto* m = new QMenu(menu);
  m->setObjectName(QStringLiteral("menuModelesListe"));
  const auto entree = [&](const QIcon& icone, const QString& texte, const QString& valeur) {
    QAction* a = m->addAction(icone, texte);
    a->setObjectName(valeur);
    // The slot copies `valeur`, which is gone by the time an entry is chosen. The same text serves
    // as object name and as key for menuModeles, so a key changed here must be changed there.
    connect(a, &QAction::triggered, this, [this, valeur] { menuModeles(valeur); });
  };
  entree(iconeNuage(true), QStringLiteral("Exporter vers le serveur"), QStringLiteral("export_server"));
  entree(iconeNuage(false), QStringLiteral("Importer depuis le serveur"), QStringLiteral("import_server"));
  m->addSeparator();
  entree(iconeFleche(true), QStringLiteral("Exporter dans un fichier"), QStringLiteral("export"));
  entree(iconeFleche(false), QStringLiteral("Importer depuis un fichier"), QStringLiteral("import"));
  menu->setMenu(m);
  menu->setPopupMode(QToolButton::InstantPopup);
  droite->addWidget(menu);

  _pile = new QStackedWidget(this);
  auto* attente = new QWidget(_pile);
  attente->setObjectName(QStringLiteral("chargementCarte"));
  auto* la = new QVBoxLayout(attente);
  la->addWidget(new Anneau(36, attente), 0, Qt::AlignCenter);
  // Added first, so it is page 0 of the stack and the body page 1; redessiner selects them by
  // these numbers.
  _pile->addWidget(attente);
  racine->addWidget(_pile, 1);
}

EcranCarte::~EcranCarte() = default;

void EcranCarte::demarrer() {
  // Here, not in the constructor: the kind's own rows are built by its overrides.
  construireCorps();
  // The body must exist by now: a task runs at once up to its first real wait, so a loading that
  // has nothing to wait for can reach redessiner before this call returns.
  lancerTache(_init(), QStringLiteral("Carte : chargement"));
}

// Creates the widgets once, in the order in which they appear, and connects them. Whatever depends
// on the loaded state is left to redessiner.
void EcranCarte::construireCorps() {
  auto* defile = defilement::zone(_pile, QStringLiteral("defileCarte"));
  auto* contenu = surface::fond(nullptr, "transparent");
  auto* col = disposition::colonne(contenu, {16, 16, 16, 24}, 12);

  // The photo.
  auto* panneau = carte::cadre(contenu, QStringLiteral("panneauPhoto"));
  auto* lp = disposition::colonne(panneau, {12, 12, 12, 12});
  auto* lignePhoto = new QHBoxLayout;
  _avatar = new PhotoPickerAvatar(
      {}, {}, QStringLiteral("?"), 34,
      [this](const QString& f) { lancerTache(_onPhotoPicked(f), "Carte : photo"); }, panneau);
  _avatar->setObjectName(QStringLiteral("avatarCarte"));
  lignePhoto->addWidget(_avatar);
  lignePhoto->addSpacing(14);
  auto* textes = disposition::colonne(2);
  textes->addStretch(1);
  QLabel* titrePhoto = libelle::enveloppe(_legendePhoto, panneau);
  titrePhoto->setObjectName(QStringLiteral("titrePhoto"));
  police::gras(titrePhoto);
  textes->addWidget(titrePhoto);
  _aidePhoto = libelle::enveloppe({}, panneau, "discret");
  _aidePhoto->setObjectName(QStringLiteral("aidePhoto"));
  textes->addWidget(_aidePhoto);
  textes->addStretch(1);
  lignePhoto->addLayout(textes, 1);
  _anneauPhoto = new Anneau(18, panneau);
  _anneauPhoto->setEpaisseur(2);
  _anneauPhoto->hide();
  lignePhoto->addSpacing(8);
  lignePhoto->addWidget(_anneauPhoto);
  lp->addLayout(lignePhoto);
  // Only kinds whose profile allows it get the switch; for the others `_showPhoto` is not changed
  // from here.
  if (_etat.profil->photoCommutable) {
    _switchPhoto = new QCheckBox(QStringLiteral("Afficher la photo sur la carte"), panneau);
    _switchPhoto->setObjectName(QStringLiteral("switchPhoto"));
    // Checked before the signal is connected, so that this does not start a redraw while most of
    // the page is still to be built.
    _switchPhoto->setChecked(true);
    lp->addSpacing(6);
    lp->addWidget(_switchPhoto);
    lp->addWidget(libelle::enveloppe(
        QStringLiteral("Si désactivé, aucun cadre photo n'apparaît (infos élargies)."), panneau, "discret"));
    connect(_switchPhoto, &QCheckBox::toggled, this, [this](bool oui) {
      _showPhoto = oui;
      redessiner();
    });
  }
  col->addWidget(panneau);

  // The previews.
  _apercus = new ApercusCarte(contenu);
  _apercus->setObjectName(QStringLiteral("apercusCarte"));
  col->addWidget(_apercus);

  // The design picker.
  col->addWidget(titreEcranCarte(QStringLiteral("Modèle"), contenu));
  auto* defilePuces = defilement::zone(contenu, QStringLiteral("defilePuces"));
  defilePuces->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  defilePuces->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The chips are 44 high; the other 14 leave room for the horizontal scroll bar under them.
  defilePuces->setFixedHeight(44 + 14);
  _puces = surface::fond(nullptr, "transparent");
  _lignePuces = disposition::ligne(_puces, {}, 8);
  defilePuces->setWidget(_puces);
  col->addWidget(defilePuces);

  _actionsModele = new QWidget(contenu);
  auto* am = disposition::ligne(_actionsModele, {});
  QPushButton* modifier =
      boutonTexteCarte(QStringLiteral("Modifier"), iconeCrayon(), "modifierModele", _actionsModele);
  QPushButton* dupliquerB =
      boutonTexteCarte(QStringLiteral("Dupliquer"), iconeCopie(), "dupliquerModele", _actionsModele);
  QPushButton* supprimer = boutonTexteCarte(
      QStringLiteral("Supprimer"), iconeDocument(IconeDocument::poubelle, [] { return theme::kRougeErreur; }),
      "supprimerModele", _actionsModele);
  supprimer->setProperty("role", "lien");
  supprimer->setStyleSheet(QStringLiteral("color: #D32F2F;"));
  am->addWidget(modifier);
  am->addWidget(dupliquerB);
  am->addWidget(supprimer);
  am->addStretch(1);
  connect(modifier, &QPushButton::clicked, this, [this] {
    // The template is passed on as a copy, so the list can change while the editor is open. The
    // test covers a selected template that can no longer be found.
    if (const CustomTemplate* t = _etat.customSel()) lancerTache(modifierModele(*t), "Carte : modèle");
  });
  connect(dupliquerB, &QPushButton::clicked, this, [this] { lancerTache(dupliquer(), "Carte : copie"); });
  connect(supprimer, &QPushButton::clicked, this,
          [this] { lancerTache(supprimerModele(), "Carte : suppression"); });
  col->addWidget(_actionsModele);

  _actionsTailles = new QWidget(contenu);
  auto* at = disposition::ligne(_actionsTailles, {});
  QPushButton* regler = boutonTexteCarte(QStringLiteral("Régler les tailles"), iconeCurseurs(),
                                         "reglerTailles", _actionsTailles);
  _reinitialiser = boutonTexteCarte(QStringLiteral("Réinitialiser"), cartes::iconeReinitialiser(),
                                    "reinitialiserTailles", _actionsTailles);
  _reinitialiser->setStyleSheet(QStringLiteral("color: #F57C00;"));
  at->addWidget(regler);
  at->addWidget(_reinitialiser);
  at->addStretch(1);
  connect(regler, &QPushButton::clicked, this, [this] { lancerTache(reglerTailles(), "Carte : tailles"); });
  connect(_reinitialiser, &QPushButton::clicked, this,
          [this] { lancerTache(reinitialiserTailles(), "Carte : tailles"); });
  col->addWidget(_actionsTailles);

  _titreCouleurs = titreEcranCarte(QStringLiteral("Couleurs"), contenu);
  col->addWidget(_titreCouleurs);
  _nuanciers = new QWidget(contenu);
  auto* ln = disposition::ligne(_nuanciers, {}, 10);
  for (int i = 0; i < cartes::kNombrePalettes; ++i) {
    auto* n = new NuancierCarte(i, _nuanciers);
    n->setObjectName(QStringLiteral("palette") + QString::number(i));
    // A click toggles the swatch by itself, with no button group behind it. choisirPalette
    // redraws, and the redraw checks the chosen swatch alone, so clicking the chosen one does not
    // leave it unmarked.
    connect(n, &QAbstractButton::clicked, this, [this, i] { choisirPalette(i); });
    ln->addWidget(n);
    _boutonsNuanciers << n;
  }
  ln->addStretch(1);
  col->addWidget(_nuanciers);

  // Places the kind's own rows between the colours and the generate buttons. The base adds
  // nothing.
  ajouterInformations(col);

  col->addSpacing(8);
  // The bulk button is for two holders or more. Without it, redessiner passes over its entry.
  if (_titulaires.size() > 1) {
    _boutonMasse = new QPushButton(iconeGroupe(),
                                   QStringLiteral("Générer les ") + QString::number(_titulaires.size()) +
                                       QStringLiteral(" cartes (1 seul PDF)"),
                                   contenu);
    _boutonMasse->setObjectName(QStringLiteral("genererMasse"));
    _boutonMasse->setProperty("role", "succes");
    _boutonMasse->setMinimumHeight(46);
    _anneauMasse = anneauBouton(_boutonMasse);
    connect(_boutonMasse, &QPushButton::clicked, this,
            [this] { lancerTache(_genererMasse(), "Carte : lot"); });
    col->addWidget(_boutonMasse);
    _noteMasse = noteEcranCarte(
        QStringLiteral("Le modèle choisi ci-dessus est appliqué à toutes les cartes. Ensuite : Imprimer / "
                       "Afficher / Sauvegarder / Partager."),
        contenu);
    col->addWidget(_noteMasse);
  }
  _boutonPdf = new QPushButton(iconeDocumentBlanche(IconeDocument::pdf),
                               _titulaires.size() < 2 ? QStringLiteral("Générer la carte (PDF recto/verso)")
                                                      : QStringLiteral("Générer seulement la carte affichée"),
                               contenu);
  _boutonPdf->setObjectName(QStringLiteral("genererPdf"));
  _boutonPdf->setProperty("role", "primaire");
  _boutonPdf->setMinimumHeight(46);
  _anneauPdf = anneauBouton(_boutonPdf);
  connect(_boutonPdf, &QPushButton::clicked, this, [this] { lancerTache(_genererPdf(), "Carte : PDF"); });
  col->addWidget(_boutonPdf);
  col->addWidget(noteEcranCarte(
      QStringLiteral("Format carte bancaire (85,6 × 54 mm) — imprimable sans réajustement."), contenu));
  col->addStretch(1);
  // The content was made without a parent; the scroll area takes ownership of it here.
  defile->setWidget(contenu);
  _pile->addWidget(defile);
}

void EcranCarte::ajouterInformations(QVBoxLayout*) {}

// A snapshot of the texts and display choices. The preview and the PDF request both take it from
// here, so they show the same fields.
ContexteCarte EcranCarte::contexte() const {
  ContexteCarte c;
  c.entreprise = _etat.entreprise;
  c.mention = _etat.mention;
  c.showNaissance = _etat.showNaissance;
  c.showEntree = _etat.showEntree;
  c.showPhoto = _showPhoto;
  return c;
}

// An empty function by default; a kind whose bulk run needs lists overrides this.
std::function<QCoro::Task<cartes::ListesEcole>()> EcranCarte::listesMasse() const { return {}; }

// Ends at once by default, so _init carries on without waiting. A kind that needs more data loads
// it here, before the first full redraw.
QCoro::Task<> EcranCarte::completerChargement() { co_return; }

// Loads the choices, the logo and the kind's extra data, then shows the page. The photo comes
// last, so the page does not wait for it.
QCoro::Task<> EcranCarte::_init() {
  QPointer<EcranCarte> self(this);
  _etat = EtatCarte::charger(_genre, PreferencesStore::instance());
  _logoFile = cartes::fichierLogo();
  // Both forms are kept: the preview draws the decoded image, while the PDF request carries the
  // path.
  _logo = _logoFile.isEmpty() ? QImage() : QImage(_logoFile);
  co_await completerChargement();
  if (!self) co_return;
  // Must come before the redraw, which stops at the waiting page as long as this is true.
  _loading = false;
  redessiner();
  co_await chargerPhotoApercu();
}

QCoro::Task<> EcranCarte::chargerPhotoApercu() {
  QPointer<EcranCarte> self(this);
  // Each request takes a new number. If this one is 1 and a photo is picked during the read, the
  // counter stands at 2 and the bytes that arrive for 1 are dropped.
  const int demande = ++_demandePhoto;
  const QByteArray octets = co_await cartes::octetsPhoto(_titulaire, _pickedPhoto);
  // Only the latest read is applied: a photo picked meanwhile wins.
  if (!self || demande != _demandePhoto) co_return;
  // Empty or unreadable bytes give a null image.
  _photoApercu = QImage::fromData(octets);
  redessinerApercus();
}

DonneesCarte EcranCarte::donneesActives() const {
  // The profile turns the row and the context into the card's data; the images held by this screen
  // are added afterwards.
  DonneesCarte d = _etat.profil->donnees(_actif, contexte());
  d.logo = _logo;
  // The photo of this screen belongs to its own holder only.
  if (d.avecPhoto && _actif == _titulaire) d.photo = _photoApercu;
  return d;
}

void EcranCarte::redessinerApercus() {
  const DonneesCarte d = donneesActives();
  // A custom template takes the place of the preset, palette and size settings. If the selected
  // one cannot be found, the preset design below is drawn instead.
  if (const CustomTemplate* t = _etat.customSel()) {
    _apercus->setFaces(cartes::customRecto(d, *t), cartes::customVerso(d, *t));
    return;
  }
  const CardStyle& s = cartes::style(_etat.model);
  const Palette& pal = cartes::palette(_etat.palette);
  const PresetTweak tw = _etat.activeTweak();
  // The drawings keep this by reference, so what ecran() returns must outlive them. The other
  // values are copied, because the functions run at later repaints, when these locals are gone.
  const ConstantesFace& k = ConstantesFace::ecran();
  _apercus->setFaces(
      [d, s, pal, tw, &k](QPainter& p, const QRectF& r) { cartes::dessinerRecto(p, r, d, s, pal, tw, k); },
      [d, tw, &k](QPainter& p, const QRectF& r) { cartes::dessinerVerso(p, r, d, tw, k); });
}

void EcranCarte::reconstruirePuces() {
  QString cle;
  // The key joins identifiers and names, in order, with control characters between them, so "a" +
  // "bc" and "ab" + "c" differ. As long as it is unchanged the chips are kept, and a plain
  // selection does not rebuild the row.
  for (const CustomTemplate& t : _etat.templates) cle += t.id + QChar(0x1f) + t.name + QChar(0x1e);
  if (cle == _clePuces && !_boutonsPuces.isEmpty()) return;
  _clePuces = cle;
  while (QLayoutItem* item = _lignePuces->takeAt(0)) {
    // Deleted later, since the rebuild may be running inside a signal sent by one of these chips.
    // The layout item does not own its widget, so each is removed on its own; the final stretch
    // has no widget.
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
  _boutonsPuces.clear();
  const auto puce = [this](const QString& texte, const QString& nom) {
    auto* b = bouton::simple(texte, _puces, "puce", nom);
    b->setCheckable(true);
    b->setFixedHeight(44);
    b->setCursor(Qt::PointingHandCursor);
    _lignePuces->addWidget(b);
    _boutonsPuces << b;
    return b;
  };
  for (int i = 0; i < cartes::kNombreStyles; ++i) {
    QPushButton* b =
        puce(QString::fromUtf8(cartes::style(i).name), QStringLiteral("style") + QString::number(i));
    // The chip already chosen is chosen again: the choice is written once more.
    connect(b, &QPushButton::clicked, this, [this, i] { _selectPreset(i); });
  }
  for (const CustomTemplate& t : std::as_const(_etat.templates)) {
    QPushButton* b = puce(t.name, QStringLiteral("modele_") + t.id);
    b->setIcon(iconePinceau([] { return theme::accent(); }));
    // This property tells a template's chip from a preset's when redessiner looks for the chosen
    // one.
    b->setProperty("idModele", t.id);
    // Copied for the slot, because `t` refers to an entry of a list that can change before the
    // click.
    const QString id = t.id;
    connect(b, &QPushButton::clicked, this, [this, id] { _selectCustom(id); });
  }
  QPushButton* perso = puce(QStringLiteral("Personnalisé"), QStringLiteral("personnalise"));
  // This chip opens the editor and stands for no choice, so it cannot be checked and the selection
  // loop skips it.
  perso->setCheckable(false);
  perso->setIcon(iconePlus());
  connect(perso, &QPushButton::clicked, this,
          [this] { lancerTache(modifierModele(std::nullopt), "Carte : nouveau modèle"); });
  _lignePuces->addStretch(1);
}

// Brings the whole page in line with the state and can be called again at any time. The setters
// used here do not send `clicked`, so a redraw does not save anything back.
void EcranCarte::redessiner() {
  _pile->setCurrentIndex(_loading ? 0 : 1);
  if (_loading) return;
  // The photo.
  const QString initiales = _etat.profil->donnees(_titulaire, contexte()).initiales();
  // A photo picked on this screen takes precedence over the path in the row.
  _avatar->setParametres(
      cartes::champ(_titulaire, "photo_url"),
      _pickedPhoto.isEmpty() ? _titulaire.value(QStringLiteral("photo")).toString() : _pickedPhoto,
      initiales);
  if (auto* t = findChild<QLabel*>(QStringLiteral("titrePhoto"))) t->setText(_legendePhoto);
  _aidePhoto->setText(
      _savingPhoto ? QStringLiteral("Enregistrement de la photo…")
                   : QStringLiteral("Appuyez sur la photo pour la changer (caméra, galerie ou webcam)."));
  _anneauPhoto->setVisible(_savingPhoto);
  redessinerApercus();

  // The picker.
  reconstruirePuces();
  const bool perso = _etat.selectedCustomId.has_value();
  for (QPushButton* b : std::as_const(_boutonsPuces)) {
    if (!b->isCheckable()) continue;
    const QVariant id = b->property("idModele");
    // A template's chip is compared by identifier, a preset's by its object name, "style3" for
    // model 3. `perso` keeps the two apart, so a preset is not marked while a template is
    // selected.
    const bool choisi =
        id.isValid() ? perso && *_etat.selectedCustomId == id.toString()
                     : !perso && b->objectName() == QStringLiteral("style") + QString::number(_etat.model);
    // Also undoes the toggle made by the click itself, so the chosen chip stays marked when it is
    // tapped again.
    b->setChecked(choisi);
    // A template's brush turns white on the filled chip.
    if (id.isValid())
      b->setIcon(choisi ? iconePinceau([] { return QColor(Qt::white); })
                        : iconePinceau([] { return theme::accent(); }));
  }
  const bool trouve = _etat.customSel() != nullptr;
  // Editing needs a template that is really in the list, whereas the preset's controls give way as
  // soon as a template is selected.
  _actionsModele->setVisible(perso && trouve);
  _actionsTailles->setVisible(!perso);
  const std::optional<PresetTweak> tw = _etat.tweak(_etat.model);
  // Offered only when this preset has stored sizes that differ from the neutral ones.
  _reinitialiser->setVisible(!perso && tw && !tw->neutre());
  _titreCouleurs->setVisible(!perso);
  _nuanciers->setVisible(!perso);
  for (int i = 0; i < _boutonsNuanciers.size(); ++i) _boutonsNuanciers[i]->setChecked(i == _etat.palette);
  redessinerInformations();

  // The generate buttons.
  for (auto [b, a, icone] : {std::tuple{_boutonMasse, _anneauMasse, iconeGroupe()},
                             std::tuple{_boutonPdf, _anneauPdf, iconeDocumentBlanche(IconeDocument::pdf)}}) {
    if (!b) continue;
    b->setEnabled(!_busy);
    // The icon is taken off while busy and the ring shown in its place. Both buttons follow the
    // same flag, so one PDF job blocks the other.
    b->setIcon(_busy ? QIcon() : icone);
    a->move(14, (b->height() - 16) / 2);
    a->setVisible(_busy);
  }
}

void EcranCarte::setOccupe(bool oui) {
  _busy = oui;
  redessiner();
}

void EcranCarte::_dire(const QString& texte, std::optional<QColor> couleur) {
  // No colour means the usual blue. The red and the orange are recognised by their exact value,
  // alpha included, and become an error and a warning; any other colour is used for a short toast.
  const QRgb c = couleur ? couleur->rgba() : kBleuEcranCarte;
  if (c == cartes::kRougeCarte)
    Avis::erreur(texte, 4000, window());
  else if (c == kOrangeEcranCarte)
    Avis::attention(texte, 4000, window());
  else
    Avis::toast(texte, Avis::Longueur::Courte, QColor::fromRgba(c), window());
}

cartes::DireCarte EcranCarte::dire() {
  QPointer<EcranCarte> self(this);
  // The function may be called by a task that outlives the screen; the message is then dropped.
  return [self](const QString& texte, QColor couleur) {
    if (self) self->_dire(texte, couleur);
  };
}

// A tap's choice is kept at once and written by the store's thread: waiting for the disk to confirm the file
// held the repaint for tens of ms while other programs wrote.
void EcranCarte::_selectPreset(int index) {
  // Limited to the existing presets, as the value is used as an index and saved.
  _etat.model = std::clamp(index, 0, cartes::kNombreStyles - 1);
  // Dropping the template selection is what brings back the preset's drawing and controls, so it
  // must come before the redraw.
  _etat.selectedCustomId.reset();
  redessiner();
  PreferencesStore& prefs = PreferencesStore::instance();
  prefs.ecrireEnFond([&] {
    // Both parts are written, because this tap changes the model and also clears the selected
    // template. _selectCustom changes only the selection and writes only that.
    _etat.saveChoice(prefs);
    _etat.persistSelection(prefs);
  });
}

void EcranCarte::_selectCustom(const QString& id) {
  _etat.selectedCustomId = id;
  redessiner();
  PreferencesStore& prefs = PreferencesStore::instance();
  prefs.ecrireEnFond([&] { _etat.persistSelection(prefs); });
}

void EcranCarte::choisirPalette(int index) {
  // The palette changes on its own; the model and the selected template are left as they are.
  _etat.palette = std::clamp(index, 0, cartes::kNombrePalettes - 1);
  redessiner();
  PreferencesStore& prefs = PreferencesStore::instance();
  prefs.ecrireEnFond([&] { _etat.saveChoice(prefs); });
}

QCoro::Task<> EcranCarte::dupliquer() {
  const CustomTemplate* t = _etat.customSel();
  if (!t) co_return;
  // Copied before the append below, which can move the list's storage and leave `t` dangling.
  CustomTemplate copie = t->copy();
  // A new identifier, borrowed from a blank template. With the original's, both chips would answer
  // to the same selection.
  copie.id = CustomTemplate::blank(0).id;
  copie.name += QStringLiteral(" (copie)");
  _etat.templates.append(copie);
  _etat.selectedCustomId = copie.id;
  redessiner();
  PreferencesStore& prefs = PreferencesStore::instance();
  _etat.saveTemplates(prefs);
  _etat.persistSelection(prefs);
}

QCoro::Task<> EcranCarte::reinitialiserTailles() {
  // Only the preset on display goes back to default sizes; the others keep theirs.
  _etat.setTweak(_etat.model, PresetTweak{});
  redessiner();
  _etat.savePresetTweaks(PreferencesStore::instance());
  co_return;
}

// No template means a new one; otherwise the editor works on the copy held by this coroutine.
QCoro::Task<> EcranCarte::modifierModele(std::optional<CustomTemplate> existant) {
  QPointer<EcranCarte> self(this);
  // The editor gets a plain pointer to this screen's state, which is valid only as long as the
  // screen. The guarded pointer beside it is what tells whether that still holds after a wait.
  co_await cartes::openTemplateEditor(QPointer<QWidget>(this), &_etat, std::move(existant), donneesActives(),
                                      &PreferencesStore::instance(), dire());
  if (self) redessiner();
}

QCoro::Task<> EcranCarte::supprimerModele() {
  const CustomTemplate* t = _etat.customSel();
  if (!t) co_return;
  QPointer<EcranCarte> self(this);
  co_await cartes::deleteCustom(QPointer<QWidget>(this), &_etat, t->id, t->name,
                                &PreferencesStore::instance());
  if (self) redessiner();
}

QCoro::Task<> EcranCarte::reglerTailles() {
  QPointer<EcranCarte> self(this);
  co_await cartes::openPresetTweakEditor(QPointer<QWidget>(this), &_etat, donneesActives(),
                                         &PreferencesStore::instance());
  if (self) redessiner();
}

namespace {
// Adds a redraw after any of the menu's tasks. A task that fails passes its exception on from here
// and the redraw is skipped.
QCoro::Task<> puisRedessinerCarte(QPointer<EcranCarte> ecran, QCoro::Task<> tache) {
  co_await std::move(tache);
  if (ecran) ecran->redessiner();
}
}  // namespace

void EcranCarte::menuModeles(const QString& valeur) {
  QPointer<QWidget> e(this);
  PreferencesStore* prefs = &PreferencesStore::instance();
  // Called on the spot to pick one task. It only returns the task and is not a coroutine itself,
  // so its references to locals are not used after the call. Any key other than the three tested
  // means an import from a file.
  QCoro::Task<> tache = [&]() -> QCoro::Task<> {
    if (valeur == u"export_server")
      return cartes::exportTemplatesServer(e, &_etat, serveurPaquetsActif(), dire());
    if (valeur == u"import_server")
      return cartes::importTemplatesServer(e, &_etat, prefs, serveurPaquetsActif(), dire());
    if (valeur == u"export") return cartes::exportTemplates(e, &_etat, dire());
    return cartes::importTemplates(e, &_etat, prefs, dire());
  }();
  lancerTache(puisRedessinerCarte(QPointer<EcranCarte>(this), std::move(tache)),
              QStringLiteral("Carte : modèles"));
}

cartes::DemandePdfCarte EcranCarte::demandePdf() const {
  cartes::DemandePdfCarte d;
  d.genre = _genre;
  d.titulaire = _actif;
  // The context and the size settings come from the same functions as the preview's, so the PDF
  // follows what is shown.
  d.contexte = contexte();
  d.model = _etat.model;
  d.palette = _etat.palette;
  d.tweak = _etat.activeTweak();
  if (_actif == _titulaire) d.photoChoisie = _pickedPhoto;
  d.logo = _logoFile;
  return d;
}

QCoro::Task<> EcranCarte::_genererPdf() {
  // The buttons are disabled while busy; this also stops a second request that was already queued.
  if (_busy) co_return;
  QPointer<EcranCarte> self(this);
  setOccupe(true);
  if (const CustomTemplate* t = _etat.customSel())
    co_await cartes::genererPdfCustom(QPointer<QWidget>(this), demandePdf(), *t, dire());
  else
    co_await cartes::genererPdf(QPointer<QWidget>(this), demandePdf(), dire());
  if (self) setOccupe(false);
}

QCoro::Task<> EcranCarte::_genererMasse() {
  if (_busy || _titulaires.isEmpty()) co_return;
  QPointer<EcranCarte> self(this);
  setOccupe(true);
  cartes::DemandeMasse m;
  // Set before demandePdf, so the base request describes this screen's own holder.
  _actif = _titulaire;
  m.base = demandePdf();
  m.titulaires = _titulaires;
  if (const CustomTemplate* t = _etat.customSel()) m.modele = *t;
  m.listes = listesMasse();
  // Lets the generator make each row it handles the active one. The guard is needed because the
  // run can go on after the screen is closed.
  m.actif = [self](const Row& r, const ContexteCarte&) {
    if (self) self->_actif = r;
  };
  co_await cartes::genererMasse(QPointer<QWidget>(this), std::move(m), dire());
  if (!self) co_return;
  // Back to the screen's own holder before the redraw made by setOccupe, so the preview does not
  // stay on the last card of the run. The kind's hook runs in between, and its changes are part of
  // that redraw.
  _actif = _titulaire;
  apresMasse();
  setOccupe(false);
}

QCoro::Task<> EcranCarte::_onPhotoPicked(QString fichier) {
  QPointer<EcranCarte> self(this);
  // The picked file is set as the current photo and the redraw made before the storage starts, so
  // the user does not wait for an upload to see it. The saving flag shows the ring and the waiting
  // text meanwhile.
  _pickedPhoto = fichier;
  ++_demandePhoto;  // a photo read still under way no longer applies
  _photoApercu = QImage(fichier);
  _savingPhoto = true;
  redessiner();
  try {
    co_await stockerPhoto(fichier);
    if (self) _dire(QStringLiteral("Photo mise à jour ✔"));
  } catch (...) {
    // Any exception from the kind's storage ends here and becomes a red notice with its reason, so
    // the lines after the block run in both cases and the ring goes away.
    const QString raison = texteErreurCourante(std::current_exception());
    if (self) _dire(QStringLiteral("Photo non enregistrée : ") + raison, QColor(cartes::kRougeCarte));
  }
  if (!self) co_return;
  _savingPhoto = false;
  redessiner();
}
