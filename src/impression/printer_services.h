#pragma once
#include <qcoro/qcorotask.h>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

#include "impression/modeles_brivex.h"

// What the printer script is started with.
struct LancementScript {
  QString programme;
  QStringList arguments;
  bool eleve = false;
  int delaiMs = 0;
};

// The only caller of the printer script: one process per action, its answer read from a JSON file.
// Every operation answers a map whose "ok" true means success and "erreur" holds the message.
class PrinterServices {
 public:
  struct Options {
    QString modele;
    QString port;
    QString nom;
    QString pilote;
    QString adresse;
    QString protocole;
    QString fichier;
    int ecartMm = -1;
    bool administrateur = false;
  };

  static QCoro::Task<EtatImprimantes> detecter();
  static QCoro::Task<QVariantMap> installer(ModeleBrivex modele, QString port);
  static QCoro::Task<QVariantMap> installerReseau(QString adresse, QString nom, QString protocole);
  static QCoro::Task<QVariantMap> installerBureau(QString port, QString nom, QString pilote);
  static QCoro::Task<QVariantMap> supprimer(QString nom);
  static QCoro::Task<QVariantMap> tester(ModeleBrivex modele);
  static QCoro::Task<QVariantMap> avancerEtiquette(ModeleBrivex modele, int ecartMm);
  static QCoro::Task<QVariantMap> envoyerBrut(QString nom, QString fichier);

  static QCoro::Task<QVariantMap> _executer(QString action, Options options);
  // A list kept, a missing value as none, anything else as a list of one.
  static QVariantList _liste(const QVariant& valeur);
  static EtatImprimantes etatDepuis(const QVariantMap& reponse);

  // The script's arguments from "-Action" on; refuses (French message) an option that is not safe
  // to hand to an elevated program: names come from USB devices and network printers.
  static QStringList argumentsAction(const QString& action, const QString& sortie, const Options& options,
                                     QString* refus);
  // One argument quoted by the Windows command-line rules.
  static QString citerWindows(const QString& argument);
  // The answer file read as the script left it; removes it.
  static QVariantMap lireReponse(const QString& fichier, bool eleve);
  // True only for the JSON value true.
  static bool vrai(const QVariant& v);

  // Tests replace how the script is started and the folder it is looked for in; a test's launcher
  // may hand the start on to the system's own.
  using Lanceur = std::function<QCoro::Task<>(LancementScript)>;
  static void definirLanceur(Lanceur lanceur);
  static QCoro::Task<> lancerSysteme(LancementScript l);
  static void definirDossierScript(const QString& dossier);
  static void definirDelais(int normalMs, int eleveMs);
};
