// serveur_essai: the stand-in for the firm's account server, on its own for a local trial.
//   serveur_essai [--port N] [--donnees DOSSIER] [--hote ADRESSE] [--exiger-code] [--fichier-adresse F]
//   serveur_essai [--donnees DOSSIER] --creer-utilisateur EMAIL MOTDEPASSE ENTREPRISE SECTEUR
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <QTranslator>
#include <atomic>
#include <csignal>

#include "auth/inscription.h"
#include "core/erreur.h"
#include "core/journal.h"
#include "core/termes_secteur.h"
#include "serveur_essai/endpoint_inscription.h"
#include "serveur_essai/endpoint_utilisateurs_base.h"
#include "serveur_essai/serveur_essai.h"

namespace {
std::atomic<bool> arretDemande{false};
void surSignal(int) { arretDemande = true; }

// The parser's own texts (usage, help option, errors) come from Qt in English; the program
// speaks French whether or not Qt's translations are installed.
class TraductionLigneCommande : public QTranslator {
 public:
  QString translate(const char* contexte, const char* source, const char* desambiguisation,
                    int n) const override {
    if (qstrcmp(contexte, "QCommandLineParser") != 0) return {};
    static const QHash<QByteArray, QString> textes{
        {"Usage: %1", QStringLiteral("Utilisation : %1")},
        {"Options:", QStringLiteral("Options :")},
        {"Arguments:", QStringLiteral("Arguments :")},
        {"Displays help on commandline options.", QStringLiteral("Affiche cette aide.")},
        {"Displays help including Qt specific options.",
         QStringLiteral("Affiche cette aide et les options propres à Qt.")},
        {"Displays version information.", QStringLiteral("Affiche la version.")},
        {"Unknown option '%1'.", QStringLiteral("Option inconnue : « %1 ».")},
        {"Unknown options: %1.", QStringLiteral("Options inconnues : %1.")},
        {"Missing value after '%1'.", QStringLiteral("Valeur manquante après « %1 ».")},
        {"Unexpected value after '%1'.", QStringLiteral("Valeur inattendue après « %1 ».")},
    };
    Q_UNUSED(desambiguisation)
    Q_UNUSED(n)
    return textes.value(QByteArray(source));
  }
  bool isEmpty() const override { return false; }
};

// Where `./lancer` keeps the stand-in's base too, so that an account made one way is found the other.
QString dossierUtilisateurEssai() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
         QStringLiteral("/meruva/serveur_essai");
}

QString dossierParDefautEssai() {
  const QString env = qEnvironmentVariable("MERUVA_ESSAI_DONNEES");
  return env.isEmpty() ? dossierUtilisateurEssai() : env;
}

constexpr int kLongueurMinMotDePasseEssai = 6;

// The same choices as the sign-up form, so that the application knows the firm's sector.
std::optional<QString> refusCreationEssai(const UtilisateurEssai& u) {
  if (u.motDePasse.size() < kLongueurMinMotDePasseEssai)
    return QStringLiteral("Le mot de passe doit contenir au moins %1 caractères.")
        .arg(kLongueurMinMotDePasseEssai);
  const QStringList secteurs = inscription::secteurs(false);
  if (!secteurParmi(u.secteur, secteurs))
    return QStringLiteral("Secteur inconnu : « %1 ». Secteurs possibles :\n  %2")
        .arg(u.secteur, secteurs.join(QStringLiteral("\n  ")));
  return std::nullopt;
}

int creerUtilisateurEssai(ServeurEssai& serveur, const QStringList& a) {
  if (a.size() != 4) {
    qCritical().noquote() << QStringLiteral("Attendu : EMAIL MOTDEPASSE ENTREPRISE SECTEUR");
    return 2;
  }
  UtilisateurEssai u;
  u.email = a[0];
  u.motDePasse = a[1];
  u.entreprise = a[2];
  u.secteur = a[3].trimmed().toUpper();
  if (const auto refus = refusCreationEssai(u)) {
    qCritical().noquote() << *refus;
    return 2;
  }
  serveur.avecBase([&](ConnexionSqlite& base) { utilisateurs_essai::creerUtilisateur(base, u); });
  qInfo().noquote() << QStringLiteral("Utilisateur créé : %1 (données : %2)").arg(u.email, serveur.dossier());
  return 0;
}

// Written once the server listens: whoever started it learns the port it got, and that it is ready.
void ecrireAdresseEssai(const QString& chemin, const QString& adresse) {
  QSaveFile f(chemin);
  if (!f.open(QIODevice::WriteOnly) || f.write(adresse.toUtf8() + '\n') < 0 || !f.commit())
    throw ErreurMeruva(QStringLiteral("Impossible d'écrire %1").arg(chemin));
}
}  // namespace

int main(int argc, char** argv) {
  journal::installer();
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("serveur_essai"));
  TraductionLigneCommande traduction;
  QCoreApplication::installTranslator(&traduction);

  QCommandLineParser options;
  options.setApplicationDescription(
      QStringLiteral("Serveur d'essai de Meruva (remplace le serveur de comptes)."));
  options.addHelpOption();
  const QCommandLineOption port(QStringList{QStringLiteral("p"), QStringLiteral("port")},
                                QStringLiteral("Port d'écoute (0 : un port libre)."), QStringLiteral("N"),
                                QStringLiteral("8765"));
  const QCommandLineOption donnees(
      QStringList{QStringLiteral("d"), QStringLiteral("donnees")},
      QStringLiteral("Dossier de la base du serveur d'essai (par défaut MERUVA_ESSAI_DONNEES, sinon %1).")
          .arg(QDir::toNativeSeparators(dossierUtilisateurEssai())),
      QStringLiteral("DOSSIER"), dossierParDefautEssai());
  const QCommandLineOption hote(QStringList{QStringLiteral("hote")},
                                QStringLiteral("Adresse d'écoute (127.0.0.1 : cette machine seulement)."),
                                QStringLiteral("ADRESSE"), QStringLiteral("127.0.0.1"));
  const QCommandLineOption exigerCode(
      QStringList{QStringLiteral("exiger-code")},
      QStringLiteral("Une inscription attend un code de vérification à six chiffres, affiché ici "
                     "au lieu d'être envoyé."));
  const QCommandLineOption fichierAdresse(
      QStringList{QStringLiteral("fichier-adresse")},
      QStringLiteral("Écrit l'adresse d'écoute dans ce fichier une fois prêt."), QStringLiteral("FICHIER"));
  const QCommandLineOption creer(
      QStringList{QStringLiteral("creer-utilisateur")},
      QStringLiteral("Crée un Admin d'une nouvelle entreprise : EMAIL MOTDEPASSE (6 caractères au "
                     "moins) ENTREPRISE SECTEUR (un des secteurs du formulaire d'inscription), puis "
                     "quitte."));
  options.addOptions({port, donnees, hote, exigerCode, fichierAdresse, creer});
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
    if (options.isSet(creer)) return creerUtilisateurEssai(serveur, options.positionalArguments());
    // The switch decides at each start: the setting is kept in the base and would outlive it.
    inscription_essai::exigerCode(serveur, options.isSet(exigerCode));
    QLoggingCategory::setFilterRules(QStringLiteral("serveur_essai.codes.info=true"));
    serveur.demarrer(options.value(hote), numero);
    qInfo().noquote() << QStringLiteral("Serveur d'essai à l'écoute sur %1 (données : %2)")
                             .arg(serveur.adresse(), serveur.dossier());
    if (options.isSet(exigerCode))
      qInfo().noquote() << QStringLiteral("Les codes de vérification des inscriptions s'affichent ici.");
    if (options.isSet(fichierAdresse)) ecrireAdresseEssai(options.value(fichierAdresse), serveur.adresse());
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
