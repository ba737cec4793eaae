/*
 * Fetches a group's members from the server as JSON and shows them as painted cards in a grid that
 * follows the width, under a security notice with an optional call button. The first showing of
 * the view starts the request, which ends on the failure page or hands its answer on to rebuild
 * the notice and cards. The cards are then placed by hand, and again whenever the content is
 * resized. Each card fetches its own photo and repaints when it comes. One function computes the
 * sizes used both to place the cards and to paint them, so the two agree.
 */
#include "guide/notre_equipe.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>
#include <algorithm>

#include "core/erreur.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "documents/selecteur_image.h"
#include "guide/aide_serveur.h"
#include "guide/guide_widgets.h"
#include "ui/barre_attente.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/theme.h"

namespace {
constexpr int kDelaiEquipeMs = 30000;
constexpr int kEcartEquipe = 12;
constexpr int kMargeEquipe = 14;

double borneEquipe(double v, double bas, double haut) { return std::clamp(v, bas, haut); }
}  // namespace

// Works out column count, card size and text sizes from the content's width alone. Text grows with
// the card between a lower and an upper bound, and the card's height is then built from the text
// sizes.
GrilleEquipe grilleEquipe(double largeur) {
  GrilleEquipe g;
  // The bounds are exclusive: 520 already gives two columns. From 1700 on there are six; five is
  // never used.
  g.colonnes = largeur < 520 ? 1 : largeur < 900 ? 2 : largeur < 1300 ? 3 : largeur < 1700 ? 4 : 6;
  // 28 is the left and right margin together, kMargeEquipe twice. At 1000 wide, three columns give
  // (1000 - 28 - 2 × 12) / 3 = 316. The lower bound keeps the width positive while the content is
  // still very narrow.
  g.largeurCarte = borneEquipe((largeur - 28 - (g.colonnes - 1) * kEcartEquipe) / g.colonnes, 100, 900);
  if (g.colonnes == 1) {
    // 110 is the 96 photo strip plus the 14 gap before the text. At 400 wide the card is 372, and
    // 262 × 0.055 = 14.4 is raised to 15.
    g.tailleNom = borneEquipe((g.largeurCarte - 110) * 0.055, 15, 20);
    g.taillePoste = borneEquipe(0.86 * g.tailleNom, 12.5, 17);
    g.tailleVille = borneEquipe(0.8 * g.tailleNom, 12, 16);
    g.hauteurCarte =
        std::max(120.0, 2.5 * g.tailleNom + 12 + 1.35 * g.taillePoste + 1.35 * g.tailleVille + 12);
  } else {
    g.tailleNom = borneEquipe(0.075 * g.largeurCarte, 12, 19);
    g.taillePoste = borneEquipe(0.86 * g.tailleNom, 11, 16);
    g.tailleVille = borneEquipe(0.8 * g.tailleNom, 10.5, 15);
    // The photo is a square as wide as the card, with the text under it. For a card of 316 the
    // sizes are 19, 16 and 15, so the height is 316 + 47.5 + 8 + 21.6 + 20.25 + 8 = 421.35.
    g.hauteurCarte = g.largeurCarte + 2.5 * g.tailleNom + 8 + 1.35 * g.taillePoste + 1.35 * g.tailleVille + 8;
  }
  return g;
}

// Takes the first character of the first two words, in capitals: "équipe du nord" gives "ÉD", one
// word gives one initial and a blank name gives nothing.
QString initialesEquipe(const QString& nom) {
  const QStringList mots = nom.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  QString s;
  for (int i = 0; i < std::min<qsizetype>(2, mots.size()); ++i) {
    // Cutting at a grapheme boundary keeps a letter with its combining accent, or a surrogate
    // pair, in one piece.
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, mots[i]);
    const qsizetype fin = f.toNextBoundary();
    s += mots[i].left(fin > 0 ? fin : mots[i].size()).toUpper();
  }
  return s;
}

_Carte::_Carte(const QJsonObject& agent, const GrilleEquipe& g, QWidget* parent)
    : QWidget(parent), _agent(agent), _g(g) {
  setObjectName(QStringLiteral("_Carte"));
  setToolTip(serveur::texte(agent.value(QLatin1String("nom"))));
  if (ouvreurLien::estWeb(serveur::texte(agent.value(QLatin1String("photo")))))
    lancerTache(chargerPhoto(), QStringLiteral("Photo d'un agent"));
}

// Only repaints with the new sizes; the caller sets the card's geometry itself.
void _Carte::appliquer(const GrilleEquipe& g) {
  _g = g;
  update();
}

QCoro::Task<> _Carte::chargerPhoto() {
  // The card can be deleted while the request runs, for instance when the list is rebuilt, so
  // nothing of it is touched after the wait before this pointer is checked.
  QPointer<_Carte> garde(this);
  ReponseServeur r;
  try {
    r = co_await ServeurClient::instance().get(serveur::texte(_agent.value(QLatin1String("photo"))), {},
                                               kDelaiEquipeMs);
  } catch (...) {
    qWarning().noquote() << QStringLiteral("Photo de l'agent non reçue : ") +
                                texteErreurCourante(std::current_exception());
  }
  if (!garde || r.statutHttp != 200) co_return;
  // Bytes that are no readable picture give a null image, which paintEvent treats as no photo.
  _photo = QImage::fromData(r.corps);
  update();
}

void _Carte::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF tout = rect();
  QPainterPath bord;
  // The outline stops 1.5 above the bottom edge, leaving room for the same shape moved down by 1.5
  // as its shadow.
  bord.addRoundedRect(tout.adjusted(0.5, 0.5, -0.5, -1.5), 14, 14);
  p.fillPath(bord.translated(0, 1.5), QColor(0, 0, 0, theme::estSombre() ? 90 : 28));
  p.fillPath(bord, palette().color(QPalette::Base));
  // Set after the shadow, which lies partly outside the outline, and before the photo, whose
  // corners it rounds.
  p.setClipPath(bord);
  const bool liste = _g.colonnes == 1;
  const QRectF boite = liste ? QRectF(0, 0, 96, height()) : QRectF(0, 0, width(), width());
  p.fillRect(boite, QColor(0xE0, 0xE0, 0xE0));
  const QString photo = serveur::texte(_agent.value(QLatin1String("photo")));
  if (!_photo.isNull()) {
    // The photo is scaled to cover the box, then its middle is cut out. In a box of 316 × 316, a
    // 600 × 400 photo becomes 474 × 316, and (474 - 316) / 2 = 79 is dropped on each side.
    const QImage c =
        _photo.scaled(boite.size().toSize(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    p.drawImage(boite.topLeft(), c,
                QRectF((c.width() - boite.width()) / 2, (c.height() - boite.height()) / 2, boite.width(),
                       boite.height()));
  } else if (photo.isEmpty()) {
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(qRound(_g.tailleNom * (liste ? 1.6 : 2.2)));
    p.setFont(f);
    p.setPen(QColor(0x75, 0x75, 0x75));
    p.drawText(boite, Qt::AlignCenter, initialesEquipe(serveur::texte(_agent.value(QLatin1String("nom")))));
  }
  const QRectF textes = liste ? QRectF(96 + 14, 12, width() - 96 - 28, height() - 24)
                              : QRectF(10, width() + 8, width() - 20, height() - width() - 16);
  struct Ligne {
    QString texte;
    double taille;
    bool gras;
    int lignes;
  };
  QList<Ligne> lignes{{serveur::texte(_agent.value(QLatin1String("nom"))), _g.tailleNom, true, 2}};
  for (const char* cle : {"poste", "ville"}) {
    const QString t = serveur::texte(_agent.value(QLatin1String(cle)));
    // An empty post or town takes no line at all; the key's first letter picks which of the two
    // sizes applies.
    if (!t.isEmpty()) lignes.append({t, cle[0] == 'p' ? _g.taillePoste : _g.tailleVille, false, 1});
  }
  // The name counts for two lines even when it needs one. With sizes 15, 12.9 and 12 the block is
  // 36 + 16.8 + 15.6 = 68.4 high, so in a 120 card, with 96 for text, it starts 13.8 below the top
  // of that area.
  double hauteur = 0;
  for (const Ligne& l : lignes) hauteur += l.taille * (l.gras ? 1.2 * 2 : 1.3);
  double y = liste ? textes.top() + std::max(0.0, (textes.height() - hauteur) / 2) : textes.top();
  for (const Ligne& l : lignes) {
    QFont f = font();
    f.setPixelSize(std::max(1, qRound(l.taille)));
    f.setWeight(l.gras ? QFont::ExtraBold : QFont::Normal);
    p.setFont(f);
    p.setPen(l.gras ? palette().color(QPalette::Text) : couleurDiscreteGuide());
    const QFontMetricsF m(f);
    const double h = l.taille * (l.gras ? 1.2 : 1.3);
    QString reste = l.texte;
    for (int i = 0; i < l.lignes && !reste.isEmpty(); ++i) {
      QString morceau = reste;
      if (i + 1 < l.lignes && m.horizontalAdvance(reste) > textes.width()) {
        // Break at the last space that fits; the last line ends in an ellipsis.
        int coupe = reste.size();
        while (coupe > 0 && m.horizontalAdvance(reste.left(coupe)) > textes.width()) --coupe;
        // A first word too long for the line has no space to break at and is cut inside, at the
        // last character that fits.
        const int espace = reste.left(coupe).lastIndexOf(QLatin1Char(' '));
        if (espace > 0) coupe = espace;
        // At least one character is taken even when none fits, so the remainder gets shorter.
        morceau = reste.left(std::max(1, coupe));
        reste = reste.mid(morceau.size()).trimmed();
      } else {
        // The last line allowed, or a text that fits, takes all that is left; elidedText shortens
        // it if needed.
        reste.clear();
      }
      p.drawText(QRectF(textes.left(), y, textes.width(), h), Qt::AlignLeft | Qt::AlignVCenter,
                 m.elidedText(morceau, Qt::ElideRight, textes.width()));
      // Only lines really drawn move down, so the post follows directly under a one-line name.
      y += h;
    }
  }
}

NotreEquipeVue::NotreEquipeVue(QString groupe, QColor accent, QWidget* parent)
    : QWidget(parent), _groupe(std::move(groupe)), _accent(accent) {
  setObjectName(QStringLiteral("NotreEquipeVue"));
  auto* l = disposition::colonne(this, {});
  // The order in which the pages are added is their meaning: _lire and montrer select 0 for
  // waiting, 1 for failure and 2 for the list.
  _etats = new QStackedWidget(this);
  l->addWidget(_etats);

  auto* attente = new QWidget(_etats);
  auto* la = new QVBoxLayout(attente);
  la->addStretch(1);
  auto* barre = barreAttente::creer(attente, QStringLiteral("chargementEquipe"));
  barre->setMaximumSize(160, 6);
  la->addWidget(barre, 0, Qt::AlignCenter);
  la->addStretch(1);
  _etats->addWidget(attente);

  auto* echec = new QWidget(_etats);
  auto* le = new QVBoxLayout(echec);
  le->addStretch(1);
  auto* texte = texteGuide(echec, QStringLiteral("Impossible de charger l'équipe. Vérifiez votre connexion."),
                           15, false, true);
  texte->setObjectName(QStringLiteral("texteEchecEquipe"));
  texte->setAlignment(Qt::AlignCenter);
  texte->setWordWrap(true);
  le->addWidget(texte);
  auto* reessayer = new QPushButton(iconeGuide(IconeGuide::Actualiser, bleuIconeGuide()),
                                    QStringLiteral("Réessayer"), echec);
  reessayer->setObjectName(QStringLiteral("boutonReessayer"));
  reessayer->setProperty("role", "discret");
  connect(reessayer, &QPushButton::clicked, this, [this] { lancerTache(_lire(), QStringLiteral("Équipe")); });
  le->addWidget(reessayer, 0, Qt::AlignCenter);
  le->addStretch(1);
  _etats->addWidget(echec);

  auto* defile = defilement::zone(_etats, QStringLiteral("defilementEquipe"));
  // A bar that came and went would change the content's width, hence the cards' height, hence the
  // need for the bar itself.
  defile->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* contenu = new QWidget(defile);
  _liste = disposition::colonne(contenu, {0, kMargeEquipe, 0, kMargeEquipe}, 14);
  defile->setWidget(contenu);
  // The content is watched, not the view, because the cards are laid out on the content's width.
  contenu->installEventFilter(this);
  _etats->addWidget(defile);
}

int NotreEquipeVue::nbCartes() const { return int(_cartes.size()); }

void NotreEquipeVue::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // A widget gets a show event each time it reappears; only the first one loads the team. The
  // retry button calls _lire directly.
  if (_demande) return;
  _demande = true;
  lancerTache(_lire(), QStringLiteral("Équipe"));
}

// Can run again while an earlier request is pending. Each run takes a new number, and only the run
// holding the latest number may change the page after the wait.
QCoro::Task<> NotreEquipeVue::_lire() {
  QPointer<NotreEquipeVue> garde(this);
  const quint64 ma = ++_requete;
  _etats->setCurrentIndex(0);
  ChampsFormulaire q;
  q.append({QStringLiteral("t"), _groupe});
  q.append({QStringLiteral("format"), QStringLiteral("json")});
  ReponseServeur r;
  try {
    r = co_await ServeurClient::instance().get(AideServeur::url(QStringLiteral("/equipe")).toString(), q,
                                               kDelaiEquipeMs);
  } catch (...) {
    // No answer: the error page below says it.
  }
  // The guard is tested first, since reading _requete on a destroyed view would be invalid.
  if (!garde || ma != _requete) co_return;
  // The body is UTF-8 whatever charset the answer declares.
  const QJsonDocument doc = QJsonDocument::fromJson(r.corps);
  // An empty or malformed body gives a null document, so it ends on the failure page like a bad
  // status.
  if (r.statutHttp != 200 || !doc.isObject()) {
    _etats->setCurrentIndex(1);
    co_return;
  }
  montrer(doc.object());
}

void NotreEquipeVue::montrer(const QJsonObject& reponse) {
  // takeAt hands over the item without deleting it or its widget, so both are deleted here. The
  // closing stretch has no widget, and deleting null does nothing.
  while (QLayoutItem* it = _liste->takeAt(0)) {
    delete it->widget();
    delete it;
  }
  // The old cards were children of the old grid and went with it, as the call button went with the
  // notice; both pointers must be dropped before anything uses them.
  _cartes.clear();
  _appel = nullptr;
  QWidget* contenu = _liste->parentWidget();
  auto* avis = new QFrame(contenu);
  avis->setObjectName(QStringLiteral("avisSecurite"));
  QColor teinte = _accent;
  teinte.setAlphaF(0.07);
  // The background needs the HexArgb form because the plain name leaves out the 7% opacity; the
  // border takes the accent at full strength.
  avis->setStyleSheet(
      QStringLiteral("#avisSecurite { background: %1; border-left: 4px solid %2; border-radius: 8px; }")
          .arg(teinte.name(QColor::HexArgb), _accent.name()));
  auto* la = disposition::colonne(avis, {16, 12, 14, 12}, 6);
  auto* titre = texteGuide(avis, QStringLiteral("Avis de sécurité"), 15, true);
  QFont f = titre->font();
  f.setWeight(QFont::ExtraBold);
  titre->setFont(f);
  la->addWidget(titre);
  auto* texte = texteGuide(avis, serveur::texte(reponse.value(QLatin1String("avis"))), 13);
  texte->setObjectName(QStringLiteral("texteAvis"));
  texte->setWordWrap(true);
  la->addWidget(texte);
  const QString tel = serveur::texte(reponse.value(QLatin1String("telephone")));
  if (!tel.isEmpty()) {
    auto* b =
        bouton::simple(QStringLiteral("Appeler le ") + tel, avis, {}, QStringLiteral("boutonAppelerEquipe"));
    b->setFlat(true);
    _appel = b;
    teinterAppel();
    // The button shows the number as received, but the dialled address has no white space: "01 23
    // 45" becomes "tel:012345".
    QString sansEspace = tel;
    sansEspace.remove(QRegularExpression(QStringLiteral("\\s")));
    connect(b, &QPushButton::clicked, this,
            [sansEspace] { ouvreurLien::ouvrirExterne(QUrl(QStringLiteral("tel:") + sansEspace)); });
    la->addWidget(b, 0, Qt::AlignLeft);
  }
  auto* cadre = new QWidget(contenu);
  auto* lc = disposition::colonne(cadre, {kMargeEquipe, 0, kMargeEquipe, 0});
  lc->addWidget(avis);
  _liste->addWidget(cadre);

  const QJsonArray membres = reponse.value(QLatin1String("membres")).toArray();
  // Without members the message is followed by a grid with no cards, to which disposer gives a
  // height of 0.
  if (membres.isEmpty()) {
    auto* vide = texteGuide(contenu, QStringLiteral("L'équipe sera bientôt présentée ici."), 15, false, true);
    vide->setObjectName(QStringLiteral("texteEquipeVide"));
    vide->setAlignment(Qt::AlignCenter);
    _liste->addWidget(vide);
  }
  _grille = new QWidget(contenu);
  _grille->setObjectName(QStringLiteral("grilleEquipe"));
  // These sizes are provisional: disposer measures again at the end, and once more if showing the
  // page changes the content's width.
  const GrilleEquipe g = grilleEquipe(contenu->width());
  for (const QJsonValue& m : membres) _cartes << new _Carte(m.toObject(), g, _grille);
  _liste->addWidget(_grille);
  _liste->addStretch(1);
  _etats->setCurrentIndex(2);
  disposer();
}

void NotreEquipeVue::disposer() {
  // Resize events reach the content before the first answer, when there is no grid yet.
  if (!_grille) return;
  // The cards share the scrolled area's width, the scroll bar left out.
  const GrilleEquipe g = grilleEquipe(_liste->parentWidget()->width());
  const int n = int(_cartes.size());
  // Division rounded up: 7 cards in 3 columns make (7 + 2) / 3 = 3 rows.
  const int rangs = (n + g.colonnes - 1) / g.colonnes;
  for (int i = 0; i < n; ++i) {
    const int c = i % g.colonnes, r = i / g.colonnes;
    // Each position is computed from the exact sizes and rounded once, so errors do not add up
    // along a row. At 1000 wide, card 4 is in column 1, row 1: x = 14 + 328 = 342 and y = 433.35,
    // rounded to 433.
    _cartes[i]->setGeometry(qRound(kMargeEquipe + c * (g.largeurCarte + kEcartEquipe)),
                            qRound(r * (g.hauteurCarte + kEcartEquipe)), qRound(g.largeurCarte),
                            qRound(g.hauteurCarte));
    _cartes[i]->appliquer(g);
  }
  // The cards are in no layout, so the grid must be told its height for the scrolled area to reach
  // the last row: three rows of 421.35 and two gaps give 1288.
  _grille->setFixedHeight(rangs > 0 ? qRound(rangs * g.hauteurCarte + (rangs - 1) * kEcartEquipe) : 0);
}

bool NotreEquipeVue::eventFilter(QObject* o, QEvent* e) {
  if (o == _liste->parentWidget() && e->type() == QEvent::Resize) disposer();
  return QWidget::eventFilter(o, e);
}

void NotreEquipeVue::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // The colour is written into the button's style sheet and would not follow a theme change by
  // itself.
  if (e->type() == QEvent::PaletteChange) teinterAppel();
}

void NotreEquipeVue::teinterAppel() {
  // There is no button before the first answer, nor when the answer gives no telephone number.
  if (!_appel) return;
  _appel->setStyleSheet(
      QStringLiteral("QPushButton { color: %1; font-weight: bold; text-align: left; border: none; }")
          .arg(theme::estSombre() ? bleuIconeGuide().name() : _accent.name()));
}

NotreEquipeScreen::NotreEquipeScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("NotreEquipeScreen"));
  auto* l = disposition::colonne(this, {}, 0);
  l->addWidget(_barreMeruva(this, QStringLiteral("Notre équipe")));
  // The stretch of 1 gives the view all the height left under the title bar.
  l->addWidget(new NotreEquipeVue(QStringLiteral("groupe-vorsa"), kBleuGuide, this), 1);
  clavier::retour(this);
}
