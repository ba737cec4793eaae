// serveur_essai: the stand-in for the firm's account server, on its own for a local trial.
//   serveur_essai [--port N] [--donnees DOSSIER] [--hote ADRESSE]
//   serveur_essai [--donnees DOSSIER] --creer-utilisateur EMAIL MOTDEPASSE ENTREPRISE SECTEUR
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QStandardPaths>
#include <QTimer>
#include <atomic>
#include <csignal>

#include "core/erreur.h"
#include "core/journal.h"
#include "serveur_essai/endpoint_utilisateurs_base.h"
#include "serveur_essai/serveur_essai.h"

namespace {
std::atomic<bool> arretDemande{false};
void surSignal(int) { arretDemande = true; }
}  // namespace

int main(int argc, char** argv) {
  journal::installer();
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("serveur_essai"));

  QCommandLineParser options;
  options.setApplicationDescription(
      QStringLiteral("Serveur d'essai de Meruva (remplace le serveur de comptes)."));
  options.addHelpOption();
  const QCommandLineOption port(QStringList{QStringLiteral("p"), QStringLiteral("port")},
                                QStringLiteral("Port d'écoute (0 : un port libre)."), QStringLiteral("N"),
                                QStringLiteral("8765"));
  const QCommandLineOption donnees(QStringList{QStringLiteral("d"), QStringLiteral("donnees")},
                                   QStringLiteral("Dossier de la base du serveur d'essai."),
                                   QStringLiteral("DOSSIER"),
                                   QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
  const QCommandLineOption hote(QStringList{QStringLiteral("hote")},
                                QStringLiteral("Adresse d'écoute (127.0.0.1 : cette machine seulement)."),
                                QStringLiteral("ADRESSE"), QStringLiteral("127.0.0.1"));
  const QCommandLineOption creer(
      QStringList{QStringLiteral("creer-utilisateur")},
      QStringLiteral("Crée un Admin d'une nouvelle entreprise : EMAIL MOTDEPASSE ENTREPRISE "
                     "SECTEUR, puis quitte."));
  options.addOptions({port, donnees, hote, creer});
  options.addPositionalArgument(QStringLiteral("arguments"), QStringLiteral("Avec --creer-utilisateur."));
  options.process(app);

  bool portValide = false;
  const int numero = options.value(port).toInt(&portValide);
  if (!portValide || numero < 0 || numero > 65535) {
    qCritical().noquote() << QStringLiteral("Port invalide : %1").arg(options.value(port));
    return 2;
  }
  try {
    ServeurEssai serveur(QDir(options.value(donnees)).absolutePath());
    if (options.isSet(creer)) {
      const QStringList a = options.positionalArguments();
      if (a.size() != 4) {
        qCritical().noquote() << QStringLiteral("Attendu : EMAIL MOTDEPASSE ENTREPRISE SECTEUR");
        return 2;
      }
      UtilisateurEssai u;
      u.email = a[0];
      u.motDePasse = a[1];
      u.entreprise = a[2];
      u.secteur = a[3];
      serveur.avecBase([&](ConnexionSqlite& base) { utilisateurs_essai::creerUtilisateur(base, u); });
      qInfo().noquote() << QStringLiteral("Utilisateur créé : %1").arg(u.email);
      return 0;
    }
    serveur.demarrer(options.value(hote), numero);
    qInfo().noquote() << QStringLiteral("Serveur d'essai à l'écoute sur %1 (données : %2)")
                             .arg(serveur.adresse(), serveur.dossier());
    std::signal(SIGINT, surSignal);
    std::signal(SIGTERM, surSignal);
    QTimer veille;
    QObject::connect(&veille, &QTimer::timeout, &app, [] {
      if (arretDemande) QCoreApplication::quit();
    });
    veille.start(200);
    const int code = app.exec();
    serveur.arreter();
    qInfo().noquote() << QStringLiteral("Serveur d'essai arrêté");
    return code;
  } catch (const std::exception& e) {
    qCritical().noquote() << texteErreur(e);
    return 1;
  }
}
