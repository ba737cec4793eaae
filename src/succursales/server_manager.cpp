#include "succursales/server_manager.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/preferences_store.h"
#include "succursales/appairage_reseau_local.h"
#include "succursales/plateforme_poste.h"
#include "succursales/server_api.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/theme.h"

namespace {
int& portServerManager() {
  static int p = serverApi::kPort;
  return p;
}
const QString kCleServerUrl = QStringLiteral("server_url");
}  // namespace

void ServerManager::setPort(int port) { portServerManager() = port; }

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
  _postes = libelle::simple(QString(), this, "petit", QStringLiteral("postesAppairesServeur"));
  l->addWidget(_postes);
  _oublier = bouton::simple(QStringLiteral("Oublier les postes appairés"), this, "lien",
                            QStringLiteral("oublierPostesServeur"));
  l->addWidget(_oublier, 0, Qt::AlignLeft);
  connect(_bouton, &QPushButton::clicked, this, &ServerManager::_toggleServer);
  connect(_oublier, &QPushButton::clicked, this, [] { appairageReseauLocal::oublierPostes(); });
  connect(&appairageReseauLocal::Avis::instance(), &appairageReseauLocal::Avis::change, this,
          &ServerManager::afficherAppairage);
  _loadServerState();
}

QString ServerManager::_statusText() const { return _statut->text(); }

void ServerManager::_loadServerState() {
  // The live service decides: an address left saved by an earlier run serves nothing.
  const QString url = PreferencesStore::instance().texte(kCleServerUrl);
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
       {static_cast<QWidget*>(_code), static_cast<QWidget*>(_postes), static_cast<QWidget*>(_oublier)})
    w->setVisible(visible);
  if (!visible) return;
  const QString c = appairageReseauLocal::code();
  _code->setText(QStringLiteral("Code d'appairage : ") + c.left(3) + QLatin1Char(' ') + c.mid(3));
  const int n = appairageReseauLocal::nombrePostes();
  _postes->setText(n == 0 ? QStringLiteral("Aucun poste appairé : saisissez ce code sur chaque poste client.")
                          : QStringLiteral("Postes appairés : %1").arg(n));
  _oublier->setEnabled(n > 0);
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
    serverApi::startServer(*adresse, portServerManager());
    const QString url =
        QStringLiteral("http://") + *adresse + QLatin1Char(':') + QString::number(serverApi::port());
    prefs.setString(kCleServerUrl, url);
    qInfo().noquote() << url;
    afficher(true, url);
  } catch (const std::exception& e) {
    prefs.remove(kCleServerUrl);
    afficher(false, QStringLiteral("Serveur non démarré"));
    Avis::erreur(QStringLiteral("Erreur: ") + QString::fromUtf8(e.what()), 4000, window());
  }
}

void ServerManager::_stopServer() {
  try {
    PreferencesStore::instance().remove(kCleServerUrl);
    serverApi::stopServer();
    afficher(false, QStringLiteral("Serveur arrêté"));
  } catch (const std::exception& e) {
    Avis::erreur(QStringLiteral("Erreur: ") + QString::fromUtf8(e.what()), 4000, window());
  }
}
