#pragma once

#include <qcoro/qcorotask.h>

#include <QJsonObject>
#include <QMap>
#include <QString>

#include "core/types.h"

// Everything a receipt page needs for one invoice beyond the preferences: its sale lines and the
// details of the firm's sector. Field names are the keys of the server's answer.
struct DonneesFacture {
  Rows produits;
  QString classeApprenant;
  QString sectionApprenant;
  QString optionApprenant;
  double totalAPayer = 0;
  double totalPaye = 0;
  double soldeFrais = 0;
  QString deviseFrais;
  QString nomPatient;
  QString datenaisance;
  QString adressePatient;
  QString detailsuPatient;
  double montantpatient = 0;
  double montanpayepatient = 0;
  double restepayerpatient = 0;
  QString datedebut1;
  QString mois;
  QString annee;
  double montant = 0;
  double montantPaye = 0;
  double montantRestant = 0;
  QString dateretrait;
  QString detailsup;
  double totalCaClient = 0;
  QMap<QString, double> totalCaParDevise;

  // Time-outs in ms; tests shorten them.
  static inline int delaiEnLigneMs = 15000;
  static inline int delaiTotalPayeMs = 10000;
  static const QString kCheminImprimer;  // "/meruva/mob/api_imprimer.php"

  static DonneesFacture fromJson(const QJsonObject& json);

  // Online when `internet_only` is "oui", else from the local database. Throws on a database
  // failure, a failed online load or a failed total paid of a local-network client.
  static QCoro::Task<DonneesFacture> chargerDonneesFacture(QString client, QString facture, QString idm,
                                                           QString iup, QString idSuc, QString secteur,
                                                           QString totCa);
  static QCoro::Task<DonneesFacture> chargerDonneesFactureLocal(QString client, QString facture, QString idm,
                                                                QString iup, QString idSuc, QString secteur,
                                                                QString totCa);
  static QCoro::Task<DonneesFacture> chargerDonneesFactureEnLigne(QString client, QString facture,
                                                                  QString idm, QString iup, QString idSuc,
                                                                  QString secteur, QString totCa);
  // The total paid for a fee, as the serving terminal of a local-network installation counts it.
  static QCoro::Task<double> chercherTotalPaye(QString matricule, QString codeFrais, QString idm,
                                               QString idSuc, QString annee);

  static bool estSecteurMedical(const QString& secteur);
  static bool estSecteurLocation(const QString& secteur);
  // The rental board writes "Année", older rows "Annee": both are a yearly rent.
  static bool estFrequenceAnnuelle(const QString& frequence);
  static bool estSecteurCommande(const QString& secteur);
};
