#include "succursales/server_manager.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/minuterie.h"
#include "core/preferences_store.h"
#include "succursales/appairage_reseau_local.h"
#include "succursales/plateforme_poste.h"
#include "succursales/server_api.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/theme.h"

namespace serverManager {
namespace {
int& portServerManager() {
  static int p = serverApi::kPort;
  return p;
}
const QString kCleServerUrl = QStringLiteral("server_url");
// The sources of refused tries named one by one; the others are counted.
constexpr int kSourcesMontrees = 3;

QString heure(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms).toString(formatsDate::kHeure); }

QString ligneRefusee(const appairageReseauLocal::SourceRefusee& s, qint64 maintenant) {
  QString t = s.essais == 1 ? QStringLiteral("1 essai refusé depuis %1").arg(s.adresse)
                            : QStringLiteral("%1 essais refusés depuis %2").arg(s.essais).arg(s.adresse);
  if (s.attenteFin > maintenant) t += QStringLiteral(", en attente jusqu'à ") + heure(s.attenteFin);
  return t;
}
}  // namespace
}  // namespace serverManager

void ServerManager::setPort(int port) { serverManager::portServerManager() = port; }

ServerManager::ServerManager(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ServerManager"));
  auto* l = disposition::colonne(this, {}, 0);
  _bouton = new QPushButton(this);
  _bouton->setObjectName(QStringLiteral("boutonServeurLocal"));
  l->addWidget(_bouton, 0, Qt::AlignLeft);
  l->addSpacing(10);
  _statut = new QLabel(this);
  _statut->setObjectName(QStringLiteral("statutServeurLocal"));
  _statut->setTextFormat(Qt::PlainText);
  _statut->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont f = _statut->font();
  f.setWeight(QFont::Bold);
  _statut->setFont(f);
  l->addWidget(_statut);
  l->addSpacing(5);
  _note = libelle::simple(QStringLiteral("Le serveur reste actif dans toute l'application"), this, "petit",
                          QStringLiteral("noteServeurLocal"));
  l->addWidget(_note);
  l->addSpacing(8);
  _code = new QLabel(this);
  _code->setObjectName(QStringLiteral("codeAppairageServeur"));
  _code->setTextFormat(Qt::PlainText);
  _code->setTextInteractionFlags(Qt::TextSelectableByMouse);
  _code->setFont(f);
  l->addWidget(_code);
  _validite = libelle::simple(QString(), this, "petit", QStringLiteral("validiteCodeServeur"));
  l->addWidget(_validite);
  _nouveauCode =
      bouton::simple(QStringLiteral("Nouveau code"), this, "lien", QStringLiteral("nouveauCodeServeur"));
  l->addWidget(_nouveauCode, 0, Qt::AlignLeft);
  l->addSpacing(6);
  _postes = libelle::simple(QString(), this, "petit", QStringLiteral("postesAppairesServeur"));
  l->addWidget(_postes);
  _liste = new QWidget(this);
  _liste->setObjectName(QStringLiteral("listePostesServeur"));
  _lignes = disposition::colonne(_liste, {}, 6);
  l->addWidget(_liste);
  _oublier = bouton::simple(QStringLiteral("Oublier les postes appairés"), this, "lien",
                            QStringLiteral("oublierPostesServeur"));
  l->addWidget(_oublier, 0, Qt::AlignLeft);
  _refusees = libelle::enveloppe(QString(), this, "attention", QStringLiteral("essaisRefusesServeur"));
  l->addWidget(_refusees);
  _finCode = new Minuterie(this);
  connect(_finCode, &Minuterie::ecoulee, this, &ServerManager::afficherAppairage);
  connect(_bouton, &QPushButton::clicked, this, &ServerManager::_toggleServer);
  connect(_nouveauCode, &QPushButton::clicked, this, [] { appairageReseauLocal::renouvelerCode(); });
  connect(_oublier, &QPushButton::clicked, this, [] { appairageReseauLocal::oublierPostes(); });
  connect(&appairageReseauLocal::Avis::instance(), &appairageReseauLocal::Avis::change, this,
          &ServerManager::afficherAppairage);
  _loadServerState();
}

QString ServerManager::_statusText() const { return _statut->text(); }

void ServerManager::_loadServerState() {
  // The live service decides: an address left saved by an earlier run serves nothing.
  const QString url = PreferencesStore::instance().texte(serverManager::kCleServerUrl);
  if (serverApi::enMarche() && !url.isEmpty())
    afficher(true, url);
  else
    afficher(false, QStringLiteral("Serveur non démarré"));
}

void ServerManager::afficher(bool enMarche, const QString& statut) {
  _enMarche = enMarche;
  _bouton->setText(enMarche ? QStringLiteral("Arrêter le serveur") : QStringLiteral("Démarrer le serveur"));
  theme::marquer(_bouton, "role", enMarche ? QStringLiteral("danger") : QStringLiteral("succes"));
  _statut->setText(statut);
  theme::marquer(_statut, "role", enMarche ? QStringLiteral("succes") : QStringLiteral("discret"));
  _note->setVisible(enMarche);
  afficherAppairage();
}

void ServerManager::afficherAppairage() {
  const bool visible = _enMarche && serverApi::enMarche();
  for (QWidget* w :
       std::initializer_list<QWidget*>{_code, _validite, _nouveauCode, _postes, _liste, _oublier})
    w->setVisible(visible);
  if (!visible) {
    _refusees->setVisible(false);
    _finCode->arreter();
    return;
  }
  const appairageReseauLocal::Vue v = appairageReseauLocal::vue();
  const qint64 maintenant = horloge::epochMs();
  if (v.suspendu) {
    _code->setText(QStringLiteral("Code d'appairage suspendu : trop d'essais refusés"));
    _validite->setText(QStringLiteral("Touchez « Nouveau code » pour en afficher un autre."));
    _finCode->arreter();
  } else {
    _code->setText(QStringLiteral("Code d'appairage : ") + v.code.left(3) + QLatin1Char(' ') + v.code.mid(3));
    _validite->setText(QStringLiteral("Valable jusqu'à %1, puis un autre code s'affiche.")
                           .arg(serverManager::heure(v.finCode)));
    // Shown again at its end, when the service draws the next one.
    _finCode->demarrer(
        int(std::clamp<qint64>(v.finCode - maintenant, 0, appairageReseauLocal::kDureeCodeMs)));
  }
  const int n = int(v.postes.size());
  _postes->setText(n == 0 ? QStringLiteral("Aucun poste appairé : saisissez ce code sur chaque poste client.")
                          : QStringLiteral("Postes appairés : %1").arg(n));
  _oublier->setEnabled(n > 0);
  QStringList montres;
  for (const appairageReseauLocal::Poste& p : v.postes)
    montres << (p.id + QLatin1Char('\n') + p.nom + QLatin1Char('\n') + p.adresse + QLatin1Char('\n') +
                p.depuis);
  if (montres != _postesMontres) {
    _postesMontres = montres;
    disposition::vider(_lignes);
    for (const appairageReseauLocal::Poste& p : v.postes) {
      auto* ligne = disposition::ligne(8);
      // The name is the device's own (up to 80 characters): over its details and wrapped, it never
      // widens the panel past its column.
      auto* texte = disposition::colonne(0);
      texte->addWidget(libelle::enveloppe(p.nom, _liste, {}, QStringLiteral("nomPoste_") + p.id));
      QStringList details;
      if (!p.adresse.isEmpty()) details << p.adresse;
      if (!p.depuis.isEmpty())
        details << QStringLiteral("appairé le ") +
                       formatsDate::momentLisible(p.depuis, formatsDate::kMomentA);
      if (!details.isEmpty())
        texte->addWidget(libelle::enveloppe(details.join(QStringLiteral(" · ")), _liste, "petit"));
      ligne->addLayout(texte, 1);
      auto* retirer =
          bouton::simple(QStringLiteral("Retirer"), _liste, "lien", QStringLiteral("retirerPoste_") + p.id);
      retirer->setToolTip(QStringLiteral("Ce poste devra être appairé de nouveau"));
      const QString id = p.id;
      connect(retirer, &QPushButton::clicked, this, [id] { appairageReseauLocal::oublierPoste(id); });
      ligne->addWidget(retirer);
      _lignes->addLayout(ligne);
    }
  }
  QStringList refusees;
  for (qsizetype i = 0; i < v.refusees.size() && i < serverManager::kSourcesMontrees; ++i)
    refusees << serverManager::ligneRefusee(v.refusees[i], maintenant);
  const qsizetype autres = v.refusees.size() - serverManager::kSourcesMontrees;
  if (autres == 1) refusees << QStringLiteral("et 1 autre adresse");
  if (autres > 1) refusees << QStringLiteral("et %1 autres adresses").arg(autres);
  _refusees->setText(refusees.join(QLatin1Char('\n')));
  _refusees->setVisible(!refusees.isEmpty());
}

void ServerManager::_toggleServer() {
  if (_enMarche)
    _stopServer();
  else
    _startServer();
}

void ServerManager::_startServer() {
  auto& prefs = PreferencesStore::instance();
  try {
    const auto adresse = plateformePoste::courantes().adresseWifi();
    if (!adresse || adresse->isEmpty()) {
      qInfo().noquote() << QStringLiteral("Impossible de récupérer l'adresse IP");
      return;
    }
    serverApi::startServer(*adresse, serverManager::portServerManager());
    const QString url =
        QStringLiteral("http://") + *adresse + QLatin1Char(':') + QString::number(serverApi::port());
    prefs.setString(serverManager::kCleServerUrl, url);
    qInfo().noquote() << url;
    afficher(true, url);
  } catch (const std::exception& e) {
    prefs.remove(serverManager::kCleServerUrl);
    afficher(false, QStringLiteral("Serveur non démarré"));
    Avis::erreur(QStringLiteral("Erreur: ") + QString::fromUtf8(e.what()), 4000, window());
  }
}

void ServerManager::_stopServer() {
  try {
    PreferencesStore::instance().remove(serverManager::kCleServerUrl);
    serverApi::stopServer();
    afficher(false, QStringLiteral("Serveur arrêté"));
  } catch (const std::exception& e) {
    Avis::erreur(QStringLiteral("Erreur: ") + QString::fromUtf8(e.what()), 4000, window());
  }
}
