/*
 * Shows how long ago each branch was last active, on a board laid over a dimmed picture of the
 * page below. The timer and the two refresh buttons all lead to _fetch, which posts the firm's id,
 * has lireStatuts turn the reply into rows with a label and a colour, and calls _buildBody to pick
 * the state to show; placerCarte then sizes the board. A failed refresh keeps the rows already
 * shown and adds a warning under them. _requete numbers the refreshes so that a late reply is
 * dropped, and _ferme stops work once the board is closing.
 */
#include "succursales/succursales_status.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "sync/envoi_sync_dialog.h"
#include "ui/anneau.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/icone_theme.h"
#include "ui/icones_statut_succursales.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace {

constexpr qint64 kSecondesJourSt = 24 * 3600;

// Tells two kinds of missing instant apart: absent is true when there is no value, a blank one or
// the text "null", and stays false when a text is there but cannot be read. The result is empty in
// both cases; computeLabel needs the difference, computeColor does not.
std::optional<QDateTime> lireInstantSt(const std::optional<QString>& lastSys, bool* absent) {
  *absent = false;
  if (!lastSys) {
    *absent = true;
    return std::nullopt;
  }
  QString t = lastSys->trimmed();
  if (t.isEmpty() || t == QLatin1String("null")) {
    *absent = true;
    return std::nullopt;
  }
  const int espace = int(t.indexOf(QLatin1Char(' ')));
  // Only the first space is replaced, the one between day and time: "YYYY-MM-DD hh:mm:ss" becomes
  // "YYYY-MM-DDThh:mm:ss", the form ISO parsing expects. Qt reads a text without an offset as
  // local time.
  if (espace >= 0) t[espace] = QLatin1Char('T');
  QDateTime d = QDateTime::fromString(t, Qt::ISODateWithMs);
  if (!d.isValid()) d = QDateTime::fromString(t, Qt::ISODate);
  if (!d.isValid()) return std::nullopt;
  return d;
}

// Gives a style role for a label, where couleurPointSt gives a colour to paint with. Both must
// place a status in the same family, as the dot and the label stand in one row. Gris leaves the
// switch and takes the muted value after it.
QString roleCouleurSt(CouleurStatut c) {
  switch (c) {
    case CouleurStatut::Vert:
      return QStringLiteral("succes");
    case CouleurStatut::Orange:
      return QStringLiteral("attention");
    case CouleurStatut::Rouge:
      return QStringLiteral("erreur");
    case CouleurStatut::Gris:
      break;
  }
  return QStringLiteral("discret");
}

// Called at each paint, so the dot takes the theme's current colours and keeps no copy of them.
QColor couleurPointSt(CouleurStatut c) {
  const auto& t = theme::couleurs();
  switch (c) {
    case CouleurStatut::Vert:
      return t.succes;
    case CouleurStatut::Orange:
      return t.attention;
    case CouleurStatut::Rouge:
      return t.erreur;
    case CouleurStatut::Gris:
      break;
  }
  return t.discret;
}

// Caps what an unexpected reply can put on the board, such as a whole HTML page, at 120
// characters.
QString premiersCaracteresSt(const QString& texte) { return texte.left(120); }

// The status dot, with a soft glow around it.
class PointStatutSt : public QWidget {
 public:
  PointStatutSt(CouleurStatut c, QWidget* parent) : QWidget(parent), _c(c) { setFixedSize(18, 18); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor halo = couleurPointSt(_c);
    halo.setAlpha(60);
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    // Both circles are centred on (9, 9) of the 18 by 18 widget: the glow is 16 across and the
    // solid dot 10, which leaves a ring of 3 around it.
    p.drawEllipse(QRectF(1, 1, 16, 16));
    p.setBrush(couleurPointSt(_c));
    p.drawEllipse(QRectF(4, 4, 10, 10));
  }

 private:
  CouleurStatut _c;
};

// A one-line label cut with an ellipsis.
class LibelleCoupeSt : public QLabel {
 public:
  LibelleCoupeSt(const QString& texte, QWidget* parent) : QLabel(parent), _texte(texte) {
    setTextFormat(Qt::PlainText);
    setMinimumWidth(40);
    // With an Ignored width the layout does not hold the label to the length of its text, so a
    // long name can shrink down to 40 and be cut instead of pushing the status label aside.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setText(texte);
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QLabel::resizeEvent(e);
    // Cut from the full text in _texte and not from what is shown, else a label made narrow and
    // then wide again would keep its ellipsis.
    setText(fontMetrics().elidedText(_texte, Qt::ElideRight, width()));
  }

 private:
  QString _texte;
};

// The rounded board: brand-blue header band over the surface.
class CarteStatutSt : public QWidget {
 public:
  explicit CarteStatutSt(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("carteStatut")); }
  // Used twice: for the band painted here and for the fixed height of the header widget laid over
  // it. The two must agree, or the light header text would run past the blue.
  int hauteurEntete = 56;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath forme;
    forme.addRoundedRect(QRectF(rect()), 16, 16);
    // The clip rounds the corners of both fills at once, so the header band follows the board's
    // top corners.
    p.setClipPath(forme);
    p.fillRect(rect(), theme::couleurs().surface);
    p.fillRect(QRect(0, 0, width(), hauteurEntete), theme::couleurs().accent);
  }
};

QToolButton* boutonEnteteSt(const QString& nom, const QString& bulle, DessinIcone dessin, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName(nom);
  b->setToolTip(bulle);
  b->setAutoRaise(true);
  b->setIcon(iconeTheme(std::move(dessin), [] { return theme::couleurs().surAccent; }));
  b->setIconSize(QSize(22, 22));
  return b;
}

QLabel* iconeSt(DessinIcone dessin, std::function<QColor()> couleur, int taille, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setPixmap(iconeTheme(std::move(dessin), std::move(couleur)).pixmap(taille, taille));
  l->setAlignment(Qt::AlignCenter);
  return l;
}

}  // namespace

// Under 24 hours is green, from 72 hours on is red, between them orange: 71 hours is still orange.
// An instant ahead of maintenant gives negative seconds and so counts as green. Without a readable
// instant the answer is grey.
CouleurStatut computeColor(const std::optional<QString>& lastSys, const QDateTime& maintenant) {
  bool absent = false;
  const auto d = lireInstantSt(lastSys, &absent);
  if (!d) return CouleurStatut::Gris;
  const qint64 s = d->secsTo(maintenant);
  if (s < kSecondesJourSt) return CouleurStatut::Vert;
  if (s >= 3 * kSecondesJourSt) return CouleurStatut::Rouge;
  return CouleurStatut::Orange;
}

QString computeLabel(const std::optional<QString>& lastSys, const QDateTime& maintenant) {
  bool absent = false;
  const auto d = lireInstantSt(lastSys, &absent);
  if (absent) return QStringLiteral("Aucune vente enregistrée");
  // lastSys holds a value here, as the missing case has already returned. A text that cannot be
  // read as an instant is shown as the server sent it.
  if (!d) return *lastSys;
  const qint64 s = d->secsTo(maintenant);
  if (s < 60) return QStringLiteral("À l'instant");
  // Whole division rounds down: 3599 seconds gives 59 min, and 90000 seconds, or 25 hours, gives 1
  // j further down.
  if (s < 3600) return QStringLiteral("il y a %1 min").arg(s / 60);
  if (s < kSecondesJourSt) return QStringLiteral("il y a %1 h").arg(s / 3600);
  const qint64 jours = s / kSecondesJourSt;
  if (jours < 30) return QStringLiteral("il y a %1 j").arg(jours);
  // Months are 30 days and rounded to the nearest, unlike the units above: 44 days gives 1 mois,
  // 45 gives 2, and 364 gives 12. From 365 days on the date itself is shown.
  if (jours < 365) return QStringLiteral("il y a %1 mois").arg(std::lround(double(jours) / 30.0));
  return QStringLiteral("depuis le ") + d->toString(formatsDate::kJour);
}

// Either message is set and there are no rows, or message is empty and the rows are the full
// answer, possibly none. The checks run from the transport inwards: connection, HTTP status, JSON
// shape, then the server's own status, so the message names the first level that failed.
ResultatStatuts lireStatuts(int statutHttp, const QByteArray& corps, const QString& echec,
                            const QDateTime& maintenant) {
  ResultatStatuts r;
  // A status of 0 stands for no HTTP answer at all, so the caller's own failure text is shown.
  if (statutHttp == 0) {
    r.message = echec;
    return r;
  }
  if (statutHttp != 200) {
    r.message = QStringLiteral("Erreur HTTP ") + QString::number(statutHttp);
    return r;
  }
  const QString texte = QString::fromUtf8(corps).trimmed();
  const QString inattendue = QStringLiteral("Réponse serveur inattendue:\n") + premiersCaracteresSt(texte);
  // Parsing starts at the first brace, so text printed ahead of the JSON does not spoil it: from
  // Notice{"status":"success"} the part after Notice is read. Text after the closing brace is not
  // cut off and makes the parse fail.
  const int debut = int(texte.indexOf(QLatin1Char('{')));
  if (debut < 0) {
    r.message = inattendue;
    return r;
  }
  const QJsonDocument doc = QJsonDocument::fromJson(texte.mid(debut).toUtf8());
  if (!doc.isObject()) {
    r.message = inattendue;
    return r;
  }
  const QJsonObject o = doc.object();
  if (o.value(QStringLiteral("status")).toString() != QLatin1String("success")) {
    const QString m = serveur::texte(o.value(QStringLiteral("message")));
    r.message = m.isEmpty() ? QStringLiteral("Erreur serveur inconnue") : m;
    return r;
  }
  const QJsonValue data = o.value(QStringLiteral("data"));
  // A missing or null data passes and gives zero rows, which the board shows as no branch found; a
  // value of another type, such as a string, is an unexpected reply.
  if (!data.isUndefined() && !data.isNull() && !data.isArray()) {
    r.message = inattendue;
    return r;
  }
  for (const QJsonValue& v : data.toArray()) {
    const QJsonObject s = v.toObject();
    SucStatus l;
    const QJsonValue nom = s.value(QStringLiteral("nom"));
    l.nom = nom.isUndefined() || nom.isNull() ? QStringLiteral("—") : serveur::texte(nom);
    l.secteur = serveur::texte(s.value(QStringLiteral("secteur")));
    const QJsonValue dernier = s.value(QStringLiteral("last_sys"));
    // Left unset for a missing or null value, which gives the grey dot, the label for no sale and
    // the matching tooltip.
    if (!dernier.isUndefined() && !dernier.isNull()) l.lastSys = serveur::texte(dernier);
    // Label and colour are worked out from the same maintenant, so they cannot disagree at a
    // threshold. They stay as they are until the next successful refresh, since redrawing reuses
    // the stored text.
    l.label = computeLabel(l.lastSys, maintenant);
    l.color = computeColor(l.lastSys, maintenant);
    r.lignes << l;
  }
  return r;
}

// ---- board ----

SuccursalesStatusModal::SuccursalesStatusModal(QWidget* fond, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SuccursalesStatusModal"));
  // The picture is taken now, while the page below is still on screen; the board keeps no link to
  // that page afterwards. With no page, paintEvent fills the background with the theme's colour.
  if (fond) _fond = fond->grab();
  auto* carte = new CarteStatutSt(this);
  _carte = carte;
  auto* l = disposition::colonne(_carte, {}, 0);

  // Header. The band is painted by the board; the role gives its labels and buttons light text.
  auto* entete = surface::fond(_carte, "barre", QStringLiteral("enteteStatut"));
  entete->setFixedHeight(carte->hauteurEntete);
  auto* le = disposition::ligne(entete, {16, 0, 8, 0}, 8);
  le->addWidget(iconeSt(
      iconesSuc::boutique, [] { return theme::couleurs().surAccent; }, 24, entete));
  auto* titre = new QLabel(QStringLiteral("Statut des Succursales"), entete);
  QFont ft = titre->font();
  ft.setBold(true);
  ft.setPointSizeF(ft.pointSizeF() * 1.15);
  titre->setFont(ft);
  le->addWidget(titre, 1);
  auto* actualiser = boutonEnteteSt(QStringLiteral("actualiserStatut"), QStringLiteral("Actualiser"),
                                    iconesSuc::actualiser, entete);
  connect(actualiser, &QToolButton::clicked, this,
          [this] { lancerTache(_fetch(true), QStringLiteral("Statut des succursales")); });
  le->addWidget(actualiser);
  le->addWidget(new PulseDot(entete));
  auto* quinze = new QLabel(QStringLiteral("15s"), entete);
  le->addWidget(quinze);
  auto* fermerB =
      boutonEnteteSt(QStringLiteral("fermerStatut"), QStringLiteral("Fermer"), iconesSuc::fermer, entete);
  connect(fermerB, &QToolButton::clicked, this, &SuccursalesStatusModal::fermer);
  le->addWidget(fermerB);
  l->addWidget(entete);

  // Body.
  auto* defilement = defilement::zone(_carte, QStringLiteral("corpsStatut"));
  defilement->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  defilement->setProperty("role", QStringLiteral("transparent"));
  _etats = new QStackedWidget;
  _etats->setObjectName(QStringLiteral("etatsStatut"));
  _etats->setProperty("role", QStringLiteral("transparent"));
  // _etats was made without a parent; the scroll area takes ownership of it here.
  defilement->setWidget(_etats);
  defilement->viewport()->setAutoFillBackground(false);

  // The order in which the four states are added fixes their index: 0 loading, 1 error, 2 empty, 3
  // rows. _buildBody selects them by these numbers, so a new state belongs at the end.
  auto* chargement = new QWidget(_etats);
  auto* lc = disposition::colonne(chargement, {16, 32, 16, 32});
  lc->addWidget(new Anneau(32, chargement), 0, Qt::AlignHCenter);
  auto* texteCh = libelle::simple(QStringLiteral("Chargement des succursales…"), chargement, "discret",
                                  QStringLiteral("texteChargement"));
  lc->addWidget(texteCh, 0, Qt::AlignHCenter);
  _etats->addWidget(chargement);

  auto* erreur = new QWidget(_etats);
  auto* lr = disposition::colonne(erreur, {24, 28, 24, 28}, 10);
  lr->addWidget(iconeSt(
                    iconesSuc::nuageBarre, [] { return theme::couleurs().discret; }, 44, erreur),
                0, Qt::AlignHCenter);
  _messageErreur = new QLabel(erreur);
  _messageErreur->setObjectName(QStringLiteral("messageStatut"));
  _messageErreur->setTextFormat(Qt::PlainText);
  _messageErreur->setProperty("role", QStringLiteral("erreur"));
  _messageErreur->setWordWrap(true);
  _messageErreur->setAlignment(Qt::AlignCenter);
  lr->addWidget(_messageErreur);
  auto* reessayer =
      bouton::simple(QStringLiteral("Réessayer"), erreur, "primaire", QStringLiteral("reessayerStatut"));
  connect(reessayer, &QPushButton::clicked, this,
          [this] { lancerTache(_fetch(true), QStringLiteral("Statut des succursales")); });
  lr->addWidget(reessayer, 0, Qt::AlignHCenter);
  _etats->addWidget(erreur);

  auto* vide = new QWidget(_etats);
  auto* lv = disposition::colonne(vide, {24, 32, 24, 32});
  lv->addWidget(iconeSt(
                    iconesSuc::boutique, [] { return theme::couleurs().discret; }, 44, vide),
                0, Qt::AlignHCenter);
  auto* texteVide = libelle::simple(QStringLiteral("Aucune succursale trouvée"), vide, "discret",
                                    QStringLiteral("texteVideStatut"));
  lv->addWidget(texteVide, 0, Qt::AlignHCenter);
  _etats->addWidget(vide);

  _lignes = new QWidget(_etats);
  _lignes->setObjectName(QStringLiteral("lignesStatut"));
  auto* ll = disposition::colonne(_lignes, {16, 10, 16, 10}, 0);
  auto* colonnes = new QHBoxLayout;
  for (const auto& [texte, align] : {std::pair{QStringLiteral("SUCCURSALE"), Qt::AlignLeft},
                                     std::pair{QStringLiteral("DERNIÈRE ACTIVITÉ"), Qt::AlignRight}}) {
    auto* c = new QLabel(texte, _lignes);
    c->setProperty("role", QStringLiteral("petit"));
    c->setAlignment(align | Qt::AlignVCenter);
    colonnes->addWidget(c, 1);
  }
  ll->addLayout(colonnes);
  // Holds just the branch rows and their separators, so that _buildBody can empty it without
  // touching the column titles above or the warning band below.
  _listeLignes = disposition::colonne(0);
  ll->addLayout(_listeLignes);
  _bandePerimee = surface::cadre(_lignes, "etat", QStringLiteral("bandePerimee"));
  _bandePerimee->setProperty("genre", QStringLiteral("attention"));
  auto* lb = disposition::ligne(_bandePerimee, {10, 8, 10, 8});
  lb->addWidget(iconeSt(
      iconesSuc::attention, [] { return theme::couleurs().attention; }, 18, _bandePerimee));
  _textePerime = new QLabel(_bandePerimee);
  _textePerime->setObjectName(QStringLiteral("textePerime"));
  _textePerime->setTextFormat(Qt::PlainText);
  _textePerime->setWordWrap(true);
  _textePerime->setProperty("role", QStringLiteral("etat-texte"));
  lb->addWidget(_textePerime, 1);
  ll->addSpacing(8);
  ll->addWidget(_bandePerimee);
  ll->addStretch();
  _etats->addWidget(_lignes);
  l->addWidget(defilement, 1);

  // Footer.
  auto* trait = surface::cadre(_carte, "separateur");
  trait->setFrameShape(QFrame::HLine);
  l->addWidget(trait);
  auto* pied = new QWidget(_carte);
  auto* lp = disposition::ligne(pied, {16, 10, 16, 12}, 8);
  lp->addWidget(new PulseDot(pied));
  _pied = libelle::simple(QStringLiteral("Mise à jour automatique toutes les 15 secondes"), pied, "petit",
                          QStringLiteral("piedStatut"));
  lp->addWidget(_pied, 1);
  _anneauPied = new Anneau(16, pied);
  _anneauPied->hide();
  lp->addWidget(_anneauPied);
  l->addWidget(pied);

  clavier::premierFocus(this, actualiser);
  clavier::retour(this, [this] { fermer(); });

  // The timer asks for a silent refresh: no loading state, and the last error stays visible until
  // a reply replaces it.
  _minuterie = new QTimer(this);
  connect(_minuterie, &QTimer::timeout, this,
          [this] { lancerTache(_fetch(false), QStringLiteral("Statut des succursales")); });
  _minuterie->start(horloge::delaiMs(kIntervalleMs));
  // Needs every widget made above, so it stays after them. The first fetch follows at once instead
  // of waiting for the timer's first tick.
  _buildBody();
  lancerTache(_fetch(true), QStringLiteral("Statut des succursales"));
}

SuccursalesStatusModal::~SuccursalesStatusModal() { _ferme = true; }

void SuccursalesStatusModal::fermer() {
  if (_ferme) return;
  // Set before leaving, so that a second click or key press does nothing and a reply that comes in
  // meanwhile is dropped by _fetch.
  _ferme = true;
  _minuterie->stop();
  // As the navigator's current page the board goes back one page; shown in another way, it closes
  // as a plain widget.
  if (auto* nav = Navigateur::de(this); nav && nav->courant() == this)
    nav->back();
  else
    close();
}

QCoro::Task<> SuccursalesStatusModal::_fetch(bool progression) {
  if (_ferme) co_return;
  QPointer<SuccursalesStatusModal> self(this);
  // A refresh asked for by the user, or the first one, clears the old error and shows progress; a
  // timed one changes nothing on screen until it has its answer.
  if (progression) {
    _chargement = true;
    _message.reset();
  }
  // Numbered before the idm test, so that a request still under way is outdated even when this one
  // stops early: with 4 waiting and 5 started, the reply to 4 is ignored.
  const quint64 requete = ++_requete;
  _buildBody();
  const QString idm = PreferencesStore::instance().texte(QStringLiteral("idm"));
  // Read again on every refresh, so an idm written later is picked up by the next tick. This path
  // sends no request and does not emit rafraichi.
  if (idm.isEmpty()) {
    _chargement = false;
    _message = QStringLiteral("idm introuvable dans les préférences.");
    _buildBody();
    co_return;
  }
  const ChampsFormulaire champs{{QStringLiteral("idm"), idm}};
  const ReponseServeur rep = co_await ServeurClient::instance().postFormulaire(
      QStringLiteral("/meruva/mob/api_succursales_status.php"), champs, kDelaiMs);
  // Only the latest refresh speaks: an earlier one that ends later would show older figures.
  if (!self || _ferme || requete != _requete) co_return;
  const ResultatStatuts r = lireStatuts(rep.statutHttp, rep.corps, rep.texteEchec(), horloge::maintenant());
  // Cleared by whichever request is the latest, a timed one included, as it may have overtaken the
  // one that set the flag.
  _chargement = false;
  _message = r.message;
  // On failure the rows and the time of the last good reply are kept, so the board shows older
  // figures with a warning. A success with no rows does empty the board.
  if (!r.message) {
    _statuts = r.lignes;
    _dernier = horloge::maintenant();
  }
  _buildBody();
  Q_EMIT rafraichi();
}

void SuccursalesStatusModal::_buildBody() {
  // The small footer ring is for a refresh over existing rows; with none, the loading state has
  // its own ring.
  _anneauPied->setVisible(_chargement && !_statuts.isEmpty());
  if (_dernier)
    _pied->setText(QStringLiteral("Mise à jour auto · dernière à ") +
                   _dernier->toString(formatsDate::kHeureSecondes));
  if (_statuts.isEmpty()) {
    // With no rows, loading wins over an error and an error over the empty state, so "no branch
    // found" appears only after a reply that really held none.
    if (_chargement)
      _etats->setCurrentIndex(0);
    else if (_message) {
      _messageErreur->setText(*_message);
      _etats->setCurrentIndex(1);
    } else {
      _etats->setCurrentIndex(2);
    }
    placerCarte();
    return;
  }
  // takeAt hands over the layout item, which does not own its widget, so both are deleted.
  // Deleting at once, not later, keeps old rows from being on screen beside the new ones.
  while (QLayoutItem* item = _listeLignes->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (int i = 0; i < _statuts.size(); ++i) {
    const SucStatus& s = _statuts[i];
    // A separator goes before every row but the first: three rows make five items.
    if (i > 0) {
      auto* trait = surface::cadre(_lignes, "separateur");
      trait->setFrameShape(QFrame::HLine);
      _listeLignes->addWidget(trait);
    }
    auto* ligne = new QWidget(_lignes);
    ligne->setObjectName(QStringLiteral("ligneStatut"));
    auto* lh = disposition::ligne(ligne, {0, 10, 0, 10}, 10);
    lh->addWidget(new PointStatutSt(s.color, ligne), 0, Qt::AlignVCenter);
    auto* textes = disposition::colonne(1);
    auto* nom = new LibelleCoupeSt(s.nom, ligne);
    nom->setObjectName(QStringLiteral("nomStatut"));
    QFont fn = nom->font();
    fn.setWeight(QFont::DemiBold);
    nom->setFont(fn);
    textes->addWidget(nom);
    if (!s.secteur.isEmpty()) {
      auto* secteur = libelle::simple(s.secteur, ligne, "petit");
      textes->addWidget(secteur);
    }
    lh->addLayout(textes, 1);
    auto* label = libelle::simple(s.label, ligne, roleCouleurSt(s.color), QStringLiteral("labelStatut"));
    // The label is rounded, so the tooltip gives the server's own text for the instant.
    label->setToolTip(s.lastSys.value_or(QStringLiteral("Aucune vente")));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lh->addWidget(label);
    _listeLignes->addWidget(ligne);
  }
  // Shown now rather than at the next event loop pass, so that the board's height counts them.
  for (int i = 0; i < _listeLignes->count(); ++i)
    if (QWidget* w = _listeLignes->itemAt(i)->widget()) w->show();
  // Rows together with a message mean that the last refresh failed and the figures are older than
  // it.
  _bandePerimee->setVisible(_message.has_value());
  if (_message) _textePerime->setText(QStringLiteral("Données périmées — ") + *_message);
  _etats->setCurrentIndex(3);
  placerCarte();
}

void SuccursalesStatusModal::placerCarte() {
  // Leaves 16 on each side up to a width of 720: a 400-wide page gives 368 at x = 16, a 1000-wide
  // one gives 720 at x = 140. Below 32 the result is negative, which the last line turns into 0.
  const int largeur = std::min(width() - 32, 720);
  const int x = (width() - largeur) / 2;
  // Found by the object name given in the constructor, so the two must be changed together.
  auto* defilement = _carte->findChild<QScrollArea*>(QStringLiteral("corpsStatut"));
  QWidget* page = _etats->currentWidget();
  // Only the shown state counts towards the body's height, else a scroll bar shows beside a short one.
  for (int i = 0; i < _etats->count(); ++i)
    _etats->widget(i)->setSizePolicy(
        QSizePolicy::Preferred, _etats->widget(i) == page ? QSizePolicy::Preferred : QSizePolicy::Ignored);
  _etats->updateGeometry();
  page->adjustSize();
  const int contenu = page->sizeHint().height();
  // The body is as tall as its content, but at least 80 and at most 58 % of the page. On a page
  // 1000 high the limit is 580: content of 300 stays at 300, content of 700 is held to 580 and
  // scrolls.
  defilement->setFixedHeight(std::max(80, std::min(contenu, int(height() * 0.58))));
  _carte->adjustSize();
  // Keeps 40 free above and below the board: at most 920 on a page 1000 high.
  const int hauteur = std::min(_carte->sizeHint().height(), std::max(0, height() - 80));
  _carte->setGeometry(x, 40, std::max(0, largeur), hauteur);
}

void SuccursalesStatusModal::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // No layout of the page holds the board, so it has to be placed again by hand at each new size.
  placerCarte();
}

void SuccursalesStatusModal::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!_fond.isNull())
    p.drawPixmap(rect(), _fond);
  else
    p.fillRect(rect(), theme::fondEcran());
  // Black at 130 of 255, about half, dims the background alone: the board is a child widget and is
  // painted afterwards.
  p.fillRect(rect(), QColor(0, 0, 0, 130));
}
