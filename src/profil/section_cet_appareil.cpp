/*
 * Shows the device's last known position and lets the user refresh it; an administrator also gets
 * a card with the position-sharing switch, the map of the workstations and two anti-theft screens.
 * The labels are filled from a copy of the stored position, which a refresh updates from the
 * preferences once the report to the server has ended. The refresh and the map run as coroutines
 * that test whether the section still exists after their wait. Those two and the switch end by
 * emitting operationTerminee, whatever the outcome.
 */
#include "profil/section_cet_appareil.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "auth/position_service.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "profil/tuile_reglage.h"
#include "succursales/position_poste_service.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/bouton_occupe.h"
#include "ui/disposition.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace {
// Holds the function that opens a link outside the application. It is one object for the whole
// process, so replacing it through setOuvreurUrl() affects every section, including those already
// built.
std::function<void(const QUrl&)>& ouvreurUrlAppareil() {
  static std::function<void(const QUrl&)> o = [](const QUrl& u) { QDesktopServices::openUrl(u); };
  return o;
}

QLabel* titreCarteAppareil(const QString& icone, const QString& texte, QWidget* parent) {
  auto* l = new QLabel(icone + QStringLiteral("  ") + texte, parent);
  l->setProperty("role", "sous-titre");
  return l;
}

// A tile: title, subtitle and chevron; the whole row is one button.
QPushButton* tuileAppareil(const QString& nom, const QString& icone, const QString& titre,
                           const QString& sousTitre, QWidget* parent) {
  return tuileReglage::tuile(parent, nom, icone, titre, sousTitre, {64, QMargins(8, 8, 8, 8)});
}
}  // namespace

PositionAppareil PositionAppareil::lire() {
  // Only the preferences are read here, with no request. The values are filled in by position, so
  // their order must follow that of the structure's fields.
  const auto& p = PreferencesStore::instance();
  return {p.texte(QStringLiteral("pays")), p.texte(QStringLiteral("etat")),
          p.texte(QStringLiteral("commune")), p.texte(QStringLiteral("date_derniere_localisation"))};
}

void SectionCetAppareil::setOuvreurUrl(std::function<void(const QUrl&)> ouvreur) {
  // An empty function restores the system browser instead of being stored, because calling an
  // empty std::function would throw.
  ouvreurUrlAppareil() = ouvreur ? std::move(ouvreur) : [](const QUrl& u) { QDesktopServices::openUrl(u); };
}

// Rearranges the text without validating it as a date: yyyy-MM-dd HH:mm:ss becomes dd/MM/yyyy à
// HH:mm. An empty text, the word "null" and a zero date all read as "jamais".
QString SectionCetAppareil::formatMaj(const QString& texte) {
  const QString t = texte.trimmed();
  if (t.isEmpty() || t == QStringLiteral("null") || t.startsWith(QStringLiteral("0000-00-00")))
    return QStringLiteral("jamais");
  const QStringList morceaux = t.split(QLatin1Char(' '));
  // The first five characters are kept, so "08:05:30" gives "08:05". A shorter time such as "8:05"
  // has only four and is left out, and the date then stands alone.
  const QString heure =
      morceaux.size() > 1 && morceaux.at(1).size() >= 5 ? morceaux.at(1).left(5) : QString();
  const QStringList date = morceaux.first().split(QLatin1Char('-'));
  // A first part that does not split into three pieces is not a date in the expected form; the
  // trimmed text is shown as it came rather than cut up.
  if (date.size() != 3) return t;
  QString r = date.at(2) + QLatin1Char('/') + date.at(1) + QLatin1Char('/') + date.at(0);
  if (!heure.isEmpty()) r += QStringLiteral(" à ") + heure;
  return r;
}

// The position is copied, and later refreshes change that copy. _geo and _carte are assigned only
// in the administrator's branch, so basculerGeo() and ouvrirCarte(), which use them, rely on that
// card having been built.
SectionCetAppareil::SectionCetAppareil(const PositionAppareil& position, bool admin, bool geoActif,
                                       QWidget* parent)
    : QWidget(parent), _position(position) {
  auto* l = disposition::colonne(this, {}, 10);

  auto* carte = surface::cadre(this, "panneau", QStringLiteral("carteMaPosition"));
  carte->setAttribute(Qt::WA_StyledBackground);
  auto* lc = disposition::colonne(carte, {14, 12, 14, 12}, 6);
  lc->addWidget(titreCarteAppareil(QStringLiteral("📍"), QStringLiteral("Ma position"), carte));
  auto ligne = [&](const QString& nom) {
    auto* x = new QLabel(carte);
    x->setObjectName(nom);
    // The place names come from stored text; plain format shows characters such as "<" literally
    // instead of reading them as markup.
    x->setTextFormat(Qt::PlainText);
    lc->addWidget(x);
    return x;
  };
  _pays = ligne(QStringLiteral("lignePays"));
  _etat = ligne(QStringLiteral("ligneEtat"));
  _commune = ligne(QStringLiteral("ligneCommune"));
  _maj = ligne(QStringLiteral("ligneMaj"));
  _actualiser = bouton::regle(new BoutonOccupe(QStringLiteral("◎  Actualiser ma position"), carte),
                              "primaire", QStringLiteral("actualiserPosition"));
  lc->addWidget(_actualiser);
  l->addWidget(carte);
  connect(_actualiser, &QPushButton::clicked, this, &SectionCetAppareil::rafraichir);

  if (admin) {
    auto* poste = surface::cadre(this, "panneau", QStringLiteral("cartePositionPoste"));
    poste->setAttribute(Qt::WA_StyledBackground);
    auto* lp = disposition::colonne(poste, {14, 12, 14, 12}, 6);
    lp->addWidget(titreCarteAppareil(QStringLiteral("📌"), QStringLiteral("Position de ce poste"), poste));
    auto* rangee = new QHBoxLayout;
    auto* textes = new QVBoxLayout;
    auto* t = new QLabel(QStringLiteral("Ce poste envoie sa position ?"), poste);
    police::gras(t);
    textes->addWidget(t);
    auto* aide =
        new QLabel(QStringLiteral("Toutes les cinq minutes pendant qu'une session est ouverte, en précision "
                                  "approximative. Rien n'est relevé application fermée. Vous seul pouvez "
                                  "consulter la carte."),
                   poste);
    aide->setProperty("role", "discret");
    aide->setWordWrap(true);
    textes->addWidget(aide);
    rangee->addLayout(textes, 1);
    _geo = new QCheckBox(poste);
    _geo->setObjectName(QStringLiteral("interrupteurGeoPostes"));
    _geo->setAccessibleName(QStringLiteral("Ce poste envoie sa position ?"));
    // Set before the signal is connected, so showing the stored state does not count as a change.
    _geo->setChecked(geoActif);
    rangee->addWidget(_geo);
    lp->addLayout(rangee);
    auto* trait = surface::cadre(poste, "separateur");
    trait->setFrameShape(QFrame::HLine);
    lp->addWidget(trait);
    // Kept as a member, unlike the two tiles after it, because ouvrirCarte() has to disable it and
    // change its chevron during the wait.
    _carte = tuileAppareil(
        QStringLiteral("tuileCartePostes"), QStringLiteral("🗺"),
        QStringLiteral("Voir la carte des postes"),
        QStringLiteral("Où se trouve chaque poste, et depuis quelle heure. Vous seul y avez accès."), poste);
    lp->addWidget(_carte);
    auto* antivol = tuileAppareil(
        QStringLiteral("tuileTerminalAntivol"), QStringLiteral("🛡"),
        QStringLiteral("Ce terminal (antivol)"),
        QStringLiteral("Numéro de série de ce terminal, pour le retrouver en cas de vol"), poste);
    lp->addWidget(antivol);
    auto* appareils =
        tuileAppareil(QStringLiteral("tuileAntivolAppareils"), QStringLiteral("⚠"),
                      QStringLiteral("Antivol de mes appareils"),
                      QStringLiteral("Appareils achetés : position, itinéraire, déclarer volé"), poste);
    lp->addWidget(appareils);
    l->addWidget(poste);
    // clicked is emitted for a user's action but not by setChecked(), which lets basculerGeo() set
    // the box itself without being called again.
    connect(_geo, &QCheckBox::clicked, this, &SectionCetAppareil::basculerGeo);
    connect(_carte, &QPushButton::clicked, this, &SectionCetAppareil::ouvrirCarte);
    connect(antivol, &QPushButton::clicked, this,
            [this] { Navigateur::de(this)->push(QStringLiteral("TerminalAntivolScreen")); });
    connect(appareils, &QPushButton::clicked, this,
            [this] { Navigateur::de(this)->push(QStringLiteral("AntivolAppareilsScreen")); });
  }
  // Comes last because it writes to the four labels created above.
  afficher();
}

// An empty place gets a "non défini" wording, while an empty date is left to formatMaj(), which
// has its own word for it.
void SectionCetAppareil::afficher() {
  auto ou = [](const QString& v, const QString& defaut) { return v.isEmpty() ? defaut : v; };
  _pays->setText(QStringLiteral("🌍  Pays : ") + ou(_position.pays, QStringLiteral("non défini")));
  _etat->setText(QStringLiteral("🗺  Province / État : ") +
                 ou(_position.etat, QStringLiteral("non définie")));
  _commune->setText(QStringLiteral("🏘  Commune : ") +
                    ou(_position.commune, QStringLiteral("non définie")));
  _maj->setText(QStringLiteral("🕒  Position mise à jour : ") + formatMaj(_position.dateMaj));
}

void SectionCetAppareil::rafraichir() {
  _actualiser->setLibelle(QStringLiteral("Actualisation…"));
  _actualiser->setOccupe(true);
  // The section is passed as a parameter, not captured: a coroutine keeps its parameters in its
  // own frame, whereas the captures would vanish with the temporary lambda at the first wait. The
  // QPointer then tells whether the section was destroyed in the meantime.
  lancerTache(
      [](QPointer<SectionCetAppareil> self) -> QCoro::Task<> {
        const bool ok = co_await LocationService::instance().pushLocationToServer(true);
        if (!self) co_return;
        const auto& p = PreferencesStore::instance();
        // A key the report did not write keeps what is shown.
        auto prendre = [&p](const char* cle, QString& v) {
          if (const auto s = p.getString(QLatin1String(cle))) v = *s;
        };
        // The fresh position is read back from the preferences, not from the call's result, and
        // this happens even when the report failed; whatever was stored by then is shown.
        prendre("pays", self->_position.pays);
        prendre("etat", self->_position.etat);
        prendre("commune", self->_position.commune);
        prendre("date_derniere_localisation", self->_position.dateMaj);
        self->afficher();
        // The button is released before the result is tested, so a failed refresh can be tried
        // again at once.
        self->_actualiser->setOccupe(false);
        self->_actualiser->setLibelle(QStringLiteral("◎  Actualiser ma position"));
        if (ok)
          Avis::succes(QStringLiteral("Position actualisée."), 3000, self->window());
        else
          Avis::erreur(QStringLiteral("Impossible d'actualiser la position (vérifiez GPS et connexion)."),
                       4000, self->window());
        Q_EMIT self->operationTerminee();
      }(this),
      QStringLiteral("Actualisation de la position"));
}

void SectionCetAppareil::basculerGeo(bool on) {
  auto& service = PositionPosteService::instance();
  // The choice is recorded before the service is started. Switching off launches no task and
  // relies on this call alone.
  service.definirActif(on);
  if (on) lancerTache(service.demarrer(), QStringLiteral("Position de ce poste"));
  // Changes nothing after a click, but keeps the box in step when the method is called from
  // elsewhere.
  _geo->setChecked(on);
  Avis::info(on ? QStringLiteral("Ce poste enverra sa position pendant les sessions ouvertes.")
                : QStringLiteral("Ce poste n'enverra plus sa position."),
             3000, window());
  Q_EMIT operationTerminee();
}

void SectionCetAppareil::ouvrirCarte() {
  // Disabled until the token request returns, so repeated clicks do not start several requests.
  // The chevron is looked up by its object name and serves as the waiting sign; if no label has
  // that name, only the sign is missing.
  _carte->setEnabled(false);
  if (auto* c = _carte->findChild<QLabel*>(QStringLiteral("tuileCartePostes_chevron")))
    c->setText(QStringLiteral("⏳"));
  lancerTache(
      [](QPointer<SectionCetAppareil> self) -> QCoro::Task<> {
        const auto jeton = co_await PositionPosteService::jetonCarte();
        if (!self) co_return;
        self->_carte->setEnabled(true);
        if (auto* c = self->_carte->findChild<QLabel*>(QStringLiteral("tuileCartePostes_chevron")))
          c->setText(QStringLiteral("›"));
        // A missing token does not say why it is missing, which explains a message that names both
        // possible causes.
        if (!jeton) {
          Avis::attention(
              QStringLiteral("Carte indisponible : serveur injoignable, ou accès réservé au propriétaire."),
              4000, self->window());
        } else {
          // The token travels in the address as the parameter "t", so the address has to be built
          // anew from the token obtained for this opening.
          const QUrl url =
              ServeurClient::url(PositionPosteService::kCheminCarte, {{QStringLiteral("t"), *jeton}});
          // The in-application web page is preferred when it is registered; otherwise the address
          // goes to the replaceable opener, by default the system browser.
          if (Pages::existe(QStringLiteral("MyInAppWebView")))
            Navigateur::de(self)->push(QStringLiteral("MyInAppWebView"), {{QStringLiteral("url"), url}});
          else
            ouvreurUrlAppareil()(url);
        }
        Q_EMIT self->operationTerminee();
      }(this),
      QStringLiteral("Carte des postes"));
}
