#include "succursales/antivol_screen.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/minuterie.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "documents/selecteur_image.h"
#include "succursales/antivol_ecran_blocage.h"
#include "succursales/antivol_service.h"
#include "ui/anneau.h"
#include "ui/barre_message.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/saisie.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace {

const QString kLienCarteDefautAv = QStringLiteral("https://www.openstreetmap.org/search?query=");
const QString kLienItineraireDefautAv = QStringLiteral("https://www.openstreetmap.org/directions?route=%3B");

bool vraiAv(const QJsonValue& v) { return v.isBool() && v.toBool(); }

QString texteJsonAv(const QJsonValue& v) {
  if (v.isString()) return v.toString();
  if (v.isDouble()) return QString::number(v.toDouble(), 'g', 15);
  return {};
}

enum class GenreAv { Succes, Attention, Erreur };

QColor couleurAv(GenreAv g) {
  const auto& c = theme::couleurs();
  return g == GenreAv::Succes ? c.succes : g == GenreAv::Attention ? c.attention : c.erreur;
}

// Shields drawn at each paint, so a theme switch reaches them.
class BouclierAv : public QWidget {
 public:
  enum class Forme { Coche, Plein, Vide };
  BouclierAv(Forme forme, GenreAv genre, QWidget* parent) : QWidget(parent), _forme(forme), _genre(genre) {
    setFixedSize(32, 32);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = couleurAv(_genre);
    const QRectF r = QRectF(rect()).adjusted(5, 3, -5, -3);
    QPainterPath bouclier;
    bouclier.moveTo(r.center().x(), r.top());
    bouclier.lineTo(r.right(), r.top() + r.height() * 0.18);
    bouclier.cubicTo(r.right(), r.top() + r.height() * 0.62, r.center().x() + r.width() * 0.2, r.bottom() - 2,
                     r.center().x(), r.bottom());
    bouclier.cubicTo(r.center().x() - r.width() * 0.2, r.bottom() - 2, r.left(), r.top() + r.height() * 0.62,
                     r.left(), r.top() + r.height() * 0.18);
    bouclier.closeSubpath();
    p.setPen(QPen(c, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(_forme == Forme::Plein ? QBrush(c) : Qt::NoBrush);
    p.drawPath(bouclier);
    if (_forme != Forme::Vide) {
      p.setPen(QPen(_forme == Forme::Plein ? theme::fondEcran() : c, 2.4, Qt::SolidLine, Qt::RoundCap,
                    Qt::RoundJoin));
      const QPointF m = r.center();
      p.drawPolyline(
          QPolygonF{QPointF(m.x() - 5, m.y()), QPointF(m.x() - 1, m.y() + 4), QPointF(m.x() + 6, m.y() - 4)});
    }
  }

 private:
  Forme _forme;
  GenreAv _genre;
};

// A short coloured text on a pale fill of the same colour.
class PuceAv : public QWidget {
 public:
  PuceAv(const QString& texte, GenreAv genre, QWidget* parent)
      : QWidget(parent), _texte(texte), _genre(genre) {
    setObjectName(QStringLiteral("puce"));
    setAccessibleName(texte);
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 0.9);
    f.setWeight(QFont::DemiBold);
    setFont(f);
    setFixedSize(fontMetrics().horizontalAdvance(_texte) + 20, fontMetrics().height() + 8);
  }
  QString texte() const { return _texte; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = couleurAv(_genre);
    QColor pale = c;
    pale.setAlphaF(theme::estSombre() ? 0.28 : 0.12);
    p.setPen(Qt::NoPen);
    p.setBrush(pale);
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    // In the dark theme the pale fill darkens: the text takes the lighter body colour's side.
    p.setPen(theme::estSombre() ? c.lighter(160) : c.darker(115));
    p.drawText(rect(), Qt::AlignCenter, _texte);
  }

 private:
  QString _texte;
  GenreAv _genre;
};

QFrame* barreAv(QWidget* ecran, const QString& titre, QHBoxLayout** droite) {
  return barreTitre(ecran, titre, droite);
}

QFrame* carteAv(QWidget* parent, const QString& nom) {
  auto* c = carte::cadre(parent, nom);
  return c;
}

QDialog* dialogueAv(QWidget* contexte, const QString& nom, const QString& titre, QVBoxLayout** corps) {
  auto* d = new QDialog(contexte ? contexte->window() : nullptr);
  d->setObjectName(nom);
  d->setWindowTitle(titre);
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setModal(true);
  d->setMinimumWidth(420);
  auto* l = disposition::colonne(d, {24, 20, 24, 16}, 12);
  l->addWidget(libelle::enveloppe(titre, d, "titre"));
  *corps = l;
  clavier::retour(d);
  poserVoile(d);
  return d;
}

QHBoxLayout* rangeeBoutonsAv(QVBoxLayout* l) {
  auto* r = new QHBoxLayout;
  r->addStretch();
  l->addLayout(r);
  return r;
}

// A dialog's foot: "Annuler" (which closes it) beside its action, right-aligned; the action is given back.
QPushButton* piedAv(QVBoxLayout* l, QDialog* d, const QString& texte, const QString& nom, const char* role) {
  auto* rangee = rangeeBoutonsAv(l);
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("boutonAnnuler"));
  auto* action = bouton::simple(texte, d, role, nom);
  rangee->addWidget(annuler);
  rangee->addWidget(action);
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  return action;
}

QString dateAv(const QJsonObject& device) {
  const QJsonObject position = device.value(QStringLiteral("position")).toObject();
  QJsonValue v = position.value(QStringLiteral("le"));
  if (!v.isDouble()) v = device.value(QStringLiteral("derniereTraceLe"));
  const qint64 ms = v.isDouble() ? qint64(v.toDouble()) : 0;
  if (ms < 1) return {};
  return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(formatsDate::kMoment);
}

}  // namespace

namespace antivolEcran {

QString normaliser(const QString& texte) {
  static const QRegularExpression blancs(QStringLiteral("\\s+"));
  return texte.trimmed().toUpper().remove(blancs);
}

void erreur(QWidget* contexte, const std::exception& e, const QString& titre) {
  QVBoxLayout* l = nullptr;
  QDialog* d = dialogueAv(contexte, QStringLiteral("DialogueErreurAntivol"), titre, &l);
  auto* message = libelle::enveloppe(QString::fromUtf8(e.what()), d);
  message->setObjectName(QStringLiteral("messageErreurAntivol"));
  l->addWidget(message);
  auto* fermer = bouton::simple(QStringLiteral("Fermer"), d, "primaire", QStringLiteral("boutonFermer"));
  rangeeBoutonsAv(l)->addWidget(fermer);
  QObject::connect(fermer, &QPushButton::clicked, d, &QDialog::accept);
  clavier::actionPrincipale(d, fermer);
  clavier::premierFocus(d, fermer);
  d->open();
}

void info(QWidget* contexte, const QString& texte) {
  if (contexte) BarreMessage::montrer(contexte, texte);
}

QString lien(bool directions, double latitude, double longitude) {
  const auto& prefs = PreferencesStore::instance();
  QString base = directions ? prefs.texte(QStringLiteral("antivol_lien_itineraire"))
                            : prefs.texte(QStringLiteral("antivol_lien_carte"));
  if (base.isEmpty()) base = directions ? kLienItineraireDefautAv : kLienCarteDefautAv;
  return base + QString::number(latitude, 'g', QLocale::FloatingPointShortest) + QLatin1Char(',') +
         QString::number(longitude, 'g', QLocale::FloatingPointShortest);
}

}  // namespace antivolEcran

void enregistrerPagesAntivol() {
  blocageAntivol::raccorder();
  Pages::enregistrer(QStringLiteral("TerminalAntivolScreen"),
                     [](const QVariantMap&) { return new TerminalAntivolScreen; });
  Pages::enregistrer(QStringLiteral("AntivolAppareilsScreen"),
                     [](const QVariantMap&) { return new AntivolAppareilsScreen; });
}

// ---- This terminal ----

TerminalAntivolScreen::TerminalAntivolScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TerminalAntivolScreen"));
  auto* racine = disposition::colonne(this, {}, 0);
  racine->addWidget(barreAv(this, QStringLiteral("Ce terminal (antivol)"), nullptr));
  auto* zone = defilement::zone(this);
  auto* contenu = new QWidget(zone);
  auto* l = disposition::colonne(contenu, {16, 16, 16, 16}, 12);
  auto* haut = new QWidget(contenu);
  _haut = disposition::colonne(haut, {}, 12);
  l->addWidget(haut);
  l->addWidget(libelle::enveloppe(QStringLiteral("Numéro de série"), contenu, "discret"));
  _serieCtrl = saisie::champ(contenu, QStringLiteral("champSerie"), QStringLiteral("Numéro de série"));
  _serieCtrl->setAccessibleName(QStringLiteral("Numéro de série"));
  l->addWidget(_serieCtrl);
  _bouton = bouton::simple(QStringLiteral("Enregistrer ce terminal"), contenu, "primaire",
                           QStringLiteral("boutonEnregistrerTerminal"));
  _bouton->setMinimumHeight(44);
  l->addWidget(_bouton);
  l->addStretch();
  zone->setWidget(contenu);
  racine->addWidget(zone, 1);
  connect(_bouton, &QPushButton::clicked, this, &TerminalAntivolScreen::_enregistrer);
  clavier::actionPrincipale(this, _bouton);
  clavier::retour(this);
  clavier::premierFocus(this, _serieCtrl);
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    connect(app, &QGuiApplication::applicationStateChanged, this,
            &TerminalAntivolScreen::didChangeAppLifecycleState);
  _serie = AntivolService::serie();
  build();
  _relire();
}

TerminalAntivolScreen::~TerminalAntivolScreen() = default;

void TerminalAntivolScreen::didChangeAppLifecycleState(Qt::ApplicationState etat) {
  // Back from the system settings: the permission may have changed there.
  if (etat == Qt::ApplicationActive) _relire(true);
}

void TerminalAntivolScreen::_relire(bool signaler) {
  const std::optional<bool> avant = _toujours;
  _toujours = AntivolService::localisationToujours();
  build();
  if (signaler && _toujours != avant && !_serie.isEmpty())
    lancerTache(AntivolService::instance().signaler(QStringLiteral("demande")), QStringLiteral("[ANTIVOL] "));
}

void TerminalAntivolScreen::activer() {
  if (AntivolService::demanderToujours()) _relire(true);
}

void TerminalAntivolScreen::build() {
  disposition::vider(_haut);
  QWidget* parent = _haut->parentWidget();
  if (!_serie.isEmpty()) {
    auto* carte = carteAv(parent, QStringLiteral("carteTerminalEnregistre"));
    auto* ligne = disposition::ligne(carte, {16, 14, 16, 14}, 12);
    ligne->addWidget(new BouclierAv(BouclierAv::Forme::Coche, GenreAv::Succes, carte), 0, Qt::AlignTop);
    auto* textes = new QVBoxLayout;
    auto* titre =
        libelle::enveloppe(QStringLiteral("Terminal enregistré : n° ") + _serie, carte, "sous-titre");
    titre->setObjectName(QStringLiteral("titreTerminalEnregistre"));
    textes->addWidget(titre);
    textes->addWidget(libelle::enveloppe(
        QStringLiteral("Il laisse une trace à l'ouverture et toutes les 5 minutes."), carte, "discret"));
    ligne->addLayout(textes, 1);
    _haut->addWidget(carte);
    if (_toujours) {
      auto* protection = carteAv(parent, QStringLiteral("carteProtection"));
      protection->setProperty("actif", *_toujours);
      auto* lp = disposition::ligne(protection, {16, 14, 16, 14}, 12);
      lp->addWidget(new BouclierAv(*_toujours ? BouclierAv::Forme::Plein : BouclierAv::Forme::Vide,
                                   *_toujours ? GenreAv::Succes : GenreAv::Attention, protection),
                    0, Qt::AlignTop);
      auto* tp = new QVBoxLayout;
      tp->addWidget(libelle::enveloppe(QStringLiteral("Protection antivol"), protection, "sous-titre"));
      auto* etat = libelle::enveloppe(
          *_toujours ? QStringLiteral("Active : localisation « Toujours autorisée ».")
                     : QStringLiteral("Inactive : la position ne part que lorsque l'application est ouverte. "
                                      "Choisissez « Toujours autoriser »."),
          protection);
      etat->setObjectName(QStringLiteral("ligneProtection"));
      tp->addWidget(etat);
      lp->addLayout(tp, 1);
      if (!*_toujours) {
        auto* activer = bouton::simple(QStringLiteral("Activer"), protection, "secondaire",
                                       QStringLiteral("boutonActiver"));
        connect(activer, &QPushButton::clicked, this, &TerminalAntivolScreen::activer);
        lp->addWidget(activer, 0, Qt::AlignVCenter);
      }
      _haut->addWidget(protection);
    }
    _haut->addSpacing(12);  // 24 with the column's spacing
    auto* changer = libelle::enveloppe(QStringLiteral("Changer de numéro"), parent, "discret");
    changer->setObjectName(QStringLiteral("changerNumero"));
    _haut->addWidget(changer);
  } else {
    auto* aide = libelle::enveloppe(
        QStringLiteral("Saisissez ou scannez le numéro de série de ce terminal, tel qu'il a "
                       "été enregistré par le vendeur."),
        parent, "discret");
    aide->setObjectName(QStringLiteral("aideSerie"));
    _haut->addWidget(aide);
  }
  _bouton->setEnabled(!_enregistrement);
}

void TerminalAntivolScreen::_enregistrer() {
  const QString serie = antivolEcran::normaliser(_serieCtrl->text());
  if (serie.isEmpty() || _enregistrement) return;
  lancerTache(enregistrer(serie), QStringLiteral("[ANTIVOL] "));
}

QCoro::Task<> TerminalAntivolScreen::enregistrer(QString serie) {
  QPointer<TerminalAntivolScreen> self(this);
  _enregistrement = true;
  _bouton->setEnabled(false);
  try {
    co_await AntivolService::instance().appairer(serie);
    if (!self) co_return;
    _serie = serie;
    _enregistrement = false;
    build();
    antivolEcran::info(this,
                       QStringLiteral("Ce terminal est enregistré sous le n° ") + serie + QLatin1Char('.'));
  } catch (const std::exception& e) {
    if (!self) co_return;
    _enregistrement = false;
    antivolEcran::erreur(this, e, QStringLiteral("Terminal non enregistré"));
  }
  _bouton->setEnabled(true);
}

// ---- The owner's devices ----

AntivolAppareilsScreen::AntivolAppareilsScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("AntivolAppareilsScreen"));
  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  racine->addWidget(barreAv(this, QStringLiteral("Antivol de mes appareils"), &droite));
  _rafraichir =
      bouton::outil(QStringLiteral("⟳"), QStringLiteral("Vérifier"), this, QStringLiteral("boutonVerifier"));
  _rafraichir->setAccessibleName(QStringLiteral("Vérifier"));
  droite->addWidget(_rafraichir);
  connect(_rafraichir, &QToolButton::clicked, this, [this] { _verifier(); });

  _corps = new QWidget(this);
  auto* lc = disposition::colonne(_corps, {});
  _anneau = new Anneau(36, _corps);
  _anneau->setObjectName(QStringLiteral("chargementAppareils"));
  lc->addWidget(_anneau, 1, Qt::AlignCenter);
  _erreur = libelle::enveloppe({}, _corps);
  _erreur->setObjectName(QStringLiteral("erreurAppareils"));
  _erreur->setAlignment(Qt::AlignCenter);
  _erreur->setContentsMargins(24, 24, 24, 24);
  lc->addWidget(_erreur, 1);
  _zone = defilement::zone(_corps);
  auto* contenu = new QWidget(_zone);
  auto* lz = new QVBoxLayout(contenu);
  lz->setContentsMargins(16, 16, 16, 88);  // room for the floating button
  lz->setSpacing(12);
  auto* cartes = new QWidget(contenu);
  _liste = disposition::colonne(cartes, {}, 12);
  lz->addWidget(cartes);
  lz->addStretch();
  _zone->setWidget(contenu);
  lc->addWidget(_zone, 1);
  racine->addWidget(_corps, 1);

  _ajout = bouton::simple(QStringLiteral("+  Ajouter un appareil"), this, "primaire",
                          QStringLiteral("boutonAjouterAppareil"));
  _ajout->setProperty("forme", "pilule");
  _ajout->setMinimumHeight(48);
  connect(_ajout, &QPushButton::clicked, this, &AntivolAppareilsScreen::_ajouter);
  clavier::retour(this);
  clavier::premierFocus(this, _ajout);

  _timer = new Minuterie(this);
  _timer->setRepetee(true);
  connect(_timer, &Minuterie::ecoulee, this, [this] {
    // A slow server must not pile up the minute's reloads, each dropping the answer before it.
    if (_enVol == 0) _verifier(true);
  });
  _verifier();
  _timer->demarrer(horloge::delaiMs(60000));
}

void AntivolAppareilsScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  placerBoutonFlottant();
}

void AntivolAppareilsScreen::placerBoutonFlottant() {
  const QSize t = _ajout->sizeHint().expandedTo(QSize(0, 48));
  _ajout->setGeometry(width() - t.width() - 16, height() - t.height() - 16, t.width(), t.height());
  _ajout->raise();
}

void AntivolAppareilsScreen::_verifier(bool silencieux) {
  lancerTache(verifier(silencieux), QStringLiteral("[ANTIVOL] "));
}

QCoro::Task<> AntivolAppareilsScreen::verifier(bool silencieux) {
  QPointer<AntivolAppareilsScreen> self(this);
  const quint64 jeton = ++_derniere;
  ++_enVol;
  if (!silencieux) {
    _chargement = true;
    build();
  }
  try {
    const QJsonObject rep = co_await AntivolService::appeler(QStringLiteral("liste"), {}, true);
    if (!self) co_return;
    --_enVol;
    if (jeton != _derniere) co_return;
    _appareils.clear();
    _produits.clear();
    for (const QJsonValue& v : rep.value(QStringLiteral("appareils")).toArray()) _appareils << v.toObject();
    for (const QJsonValue& v : rep.value(QStringLiteral("produitsLocalisables")).toArray())
      _produits << v.toObject();
    _texteErreur.clear();
  } catch (const std::exception& e) {
    if (!self) co_return;
    --_enVol;
    if (jeton != _derniere) co_return;
    if (!silencieux) _texteErreur = QString::fromUtf8(e.what());
  }
  _chargement = false;
  build();
}

void AntivolAppareilsScreen::build() {
  _rafraichir->setEnabled(!_chargement);
  const bool anneau = _chargement && _appareils.isEmpty();
  const bool erreur = !anneau && !_texteErreur.isEmpty() && _appareils.isEmpty();
  _anneau->setVisible(anneau);
  _erreur->setVisible(erreur);
  _erreur->setText(_texteErreur);
  _zone->setVisible(!anneau && !erreur);
  disposition::vider(_liste);
  if (anneau || erreur) return;
  QWidget* parent = _liste->parentWidget();
  if (_appareils.isEmpty()) {
    auto* vide = libelle::enveloppe(
        QStringLiteral("Aucun appareil localisable trouvé à votre nom. « Ajouter un appareil » : "
                       "choisissez le produit et scannez son numéro de série."),
        parent, "discret");
    vide->setObjectName(QStringLiteral("aucunAppareil"));
    vide->setAlignment(Qt::AlignCenter);
    _liste->addWidget(vide);
  }
  for (const QJsonObject& a : _appareils) _liste->addWidget(_carte(a));
}

QWidget* AntivolAppareilsScreen::_carte(const QJsonObject& device) {
  const QString serie = texteJsonAv(device.value(QStringLiteral("serie")));
  const bool vole = vraiAv(device.value(QStringLiteral("vole")));
  const bool appaire = vraiAv(device.value(QStringLiteral("appaire")));
  const bool toujours = vraiAv(device.value(QStringLiteral("toujours")));
  auto* carte = carteAv(_liste->parentWidget(), QStringLiteral("carteAppareil_") + serie);
  auto* l = disposition::colonne(carte, {16, 14, 16, 12}, 6);
  auto* titre = libelle::enveloppe(texteJsonAv(device.value(QStringLiteral("produit"))), carte);
  QFont f = titre->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.1);
  titre->setFont(f);
  l->addWidget(titre);
  l->addWidget(libelle::enveloppe(QStringLiteral("N° ") + serie, carte, "discret"));

  auto* puces = disposition::ligne(6);
  if (vole) puces->addWidget(new PuceAv(QStringLiteral("Déclaré volé"), GenreAv::Erreur, carte));
  puces->addWidget(appaire ? new PuceAv(QStringLiteral("Appairé"), GenreAv::Succes, carte)
                           : new PuceAv(QStringLiteral("Non appairé"), GenreAv::Attention, carte));
  if (appaire)
    puces->addWidget(
        toujours ? new PuceAv(QStringLiteral("Toujours autorisée"), GenreAv::Succes, carte)
                 : new PuceAv(QStringLiteral("Localisation pas « Toujours »"), GenreAv::Attention, carte));
  puces->addStretch();
  l->addLayout(puces);

  const QJsonObject position = device.value(QStringLiteral("position")).toObject();
  const QJsonValue lat = position.value(QStringLiteral("lat"));
  const QJsonValue lng = position.value(QStringLiteral("lng"));
  const QString date = dateAv(device);
  QString statut;
  if (lat.isDouble())
    statut = QStringLiteral("Dernière position : ") + date;
  else if (!date.isEmpty())
    statut = QStringLiteral("Dernière trace : ") + date + QStringLiteral(", sans position");
  else
    statut = QStringLiteral("Aucune position reçue");
  auto* ligneStatut = libelle::enveloppe(statut, carte, "discret");
  ligneStatut->setObjectName(QStringLiteral("statutAppareil"));
  l->addWidget(ligneStatut);

  auto* boutons = disposition::ligne(4);
  if (lat.isDouble() && lng.isDouble()) {
    const double la = lat.toDouble(), lo = lng.toDouble();
    auto* maps = bouton::simple(QStringLiteral("Maps"), carte, "lien", QStringLiteral("boutonMaps"));
    auto* route =
        bouton::simple(QStringLiteral("Itinéraire"), carte, "lien", QStringLiteral("boutonItineraire"));
    auto* web = bouton::simple(QStringLiteral("Web"), carte, "lien", QStringLiteral("boutonWeb"));
    connect(maps, &QPushButton::clicked, this,
            [la, lo] { ouvreurLien::ouvrir(antivolEcran::lien(false, la, lo)); });
    connect(route, &QPushButton::clicked, this,
            [la, lo] { ouvreurLien::ouvrir(antivolEcran::lien(true, la, lo)); });
    connect(web, &QPushButton::clicked, this, [this, la, lo] {
      if (auto* n = Navigateur::de(this))
        n->push(QStringLiteral("MyInAppWebView"),
                {{QStringLiteral("url"), antivolEcran::lien(false, la, lo)}});
    });
    boutons->addWidget(maps);
    boutons->addWidget(route);
    boutons->addWidget(web);
  }
  if (appaire) {
    auto* localiser = bouton::simple(QStringLiteral("Demander la position"), carte, "lien",
                                     QStringLiteral("boutonDemanderPosition"));
    connect(localiser, &QPushButton::clicked, this, [this, serie] {
      _geste(
          QStringLiteral("localiser"), {{QStringLiteral("serie"), serie}},
          QStringLiteral("Demande envoyée : la position arrive dès que l'appareil répond (la liste se relit "
                         "chaque minute)."));
    });
    boutons->addWidget(localiser);
  }
  boutons->addStretch();
  if (vole) {
    auto* retrouve =
        bouton::simple(QStringLiteral("✓ Retrouvé"), carte, "secondaire", QStringLiteral("boutonRetrouve"));
    connect(retrouve, &QPushButton::clicked, this, [this, serie] {
      _geste(QStringLiteral("retrouve"), {{QStringLiteral("serie"), serie}},
             QStringLiteral("Appareil déclaré retrouvé : il est débloqué."));
    });
    boutons->addWidget(retrouve);
  } else {
    auto* declarer = bouton::simple(QStringLiteral("⚠ Déclarer volé"), carte, "danger",
                                    QStringLiteral("boutonDeclarerVol"));
    connect(declarer, &QPushButton::clicked, this, [this, serie] { _declarerVol(serie); });
    boutons->addWidget(declarer);
  }
  l->addLayout(boutons);
  return carte;
}

void AntivolAppareilsScreen::_declarerVol(const QString& serie) {
  QVBoxLayout* l = nullptr;
  QDialog* d = dialogueAv(this, QStringLiteral("DialogueDeclarerVol"), QStringLiteral("Déclarer volé"), &l);
  l->addWidget(libelle::enveloppe(
      QStringLiteral("L'appareil n° ") + serie +
          QStringLiteral(" sera bloqué ; le vendeur reçoit une alerte et un ticket est ouvert."),
      d));
  auto* circonstances = new QPlainTextEdit(d);
  circonstances->setObjectName(QStringLiteral("champCirconstances"));
  circonstances->setPlaceholderText(QStringLiteral("Circonstances (lieu, date...)"));
  circonstances->setAccessibleName(QStringLiteral("Circonstances (lieu, date...)"));
  circonstances->setTabChangesFocus(true);
  circonstances->setFixedHeight(circonstances->fontMetrics().lineSpacing() * 2 + 20);
  l->addWidget(circonstances);
  auto* confirmer =
      piedAv(l, d, QStringLiteral("Déclarer volé"), QStringLiteral("boutonConfirmerVol"), "danger");
  QPointer<AntivolAppareilsScreen> self(this);
  connect(confirmer, &QPushButton::clicked, d, [d, self, circonstances, serie] {
    const QString motif = circonstances->toPlainText().trimmed();
    d->accept();
    if (self)
      self->_geste(QStringLiteral("vol"),
                   {{QStringLiteral("serie"), serie}, {QStringLiteral("motif"), motif}},
                   QStringLiteral("Vol déclaré : l'appareil est bloqué et le vendeur est prévenu."));
  });
  clavier::premierFocus(d, circonstances);
  d->open();
}

void AntivolAppareilsScreen::_ajouter() {
  QVBoxLayout* l = nullptr;
  QDialog* d =
      dialogueAv(this, QStringLiteral("DialogueAjouterAppareil"), QStringLiteral("Ajouter un appareil"), &l);
  auto* produit = new QComboBox(d);
  produit->setObjectName(QStringLiteral("choixProduit"));
  produit->setPlaceholderText(QStringLiteral("Produit"));
  produit->setAccessibleName(QStringLiteral("Produit"));
  produit->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  produit->setMinimumContentsLength(24);
  produit->view()->setTextElideMode(Qt::ElideRight);
  for (const QJsonObject& p : _produits)
    produit->addItem(texteJsonAv(p.value(QStringLiteral("nom"))), texteJsonAv(p.value(QStringLiteral("id"))));
  produit->setCurrentIndex(-1);
  l->addWidget(libelle::enveloppe(QStringLiteral("Produit"), d, "discret"));
  l->addWidget(produit);
  auto* serie = saisie::champ(d, QStringLiteral("champSerieAjout"), QStringLiteral("Numéro de série"));
  serie->setAccessibleName(QStringLiteral("Numéro de série"));
  l->addWidget(serie);
  auto* enregistrer =
      piedAv(l, d, QStringLiteral("Enregistrer"), QStringLiteral("boutonEnregistrerAjout"), "primaire");
  QPointer<AntivolAppareilsScreen> self(this);
  connect(enregistrer, &QPushButton::clicked, d, [d, self, produit, serie] {
    const QString numero = antivolEcran::normaliser(serie->text());
    const bool choisi = produit->currentIndex() >= 0;
    const QString id = choisi ? produit->currentData().toString() : QString();
    d->accept();
    if (!self || numero.isEmpty() || !choisi) return;
    self->_geste(QStringLiteral("declarer"),
                 {{QStringLiteral("serie"), numero}, {QStringLiteral("productId"), id}},
                 QStringLiteral("Appareil n° ") + numero + QStringLiteral(" enregistré à votre nom."));
  });
  clavier::actionPrincipale(d, enregistrer);
  clavier::premierFocus(d, produit);
  d->open();
}

void AntivolAppareilsScreen::_geste(const QString& action, const ChampsFormulaire& champs,
                                    const QString& message) {
  lancerTache(geste(action, champs, message), QStringLiteral("[ANTIVOL] "));
}

QCoro::Task<> AntivolAppareilsScreen::geste(QString action, ChampsFormulaire champs, QString message) {
  QPointer<AntivolAppareilsScreen> self(this);
  try {
    co_await AntivolService::appeler(action, champs, true);
    if (!self) co_return;
    antivolEcran::info(this, message);
    _verifier(true);
  } catch (const std::exception& e) {
    if (!self) co_return;
    antivolEcran::erreur(this, e, QStringLiteral("Action impossible"));
  }
}
