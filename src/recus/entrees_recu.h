#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>

#include "core/monnaie.h"
#include "core/taux_change.h"
#include "core/transmission_recu.h"
#include "recus/donnees_facture.h"
#include "recus/totaux_facture.h"

// Everything a receipt page prints, gathered before the layout so that the layout reads nothing.
struct EntreesTicket {
  // Firm and user.
  QString entreprise, nomsuccursale, adresse, telephone, info, nom, devise, secteur, idm, idsuc;
  TransmissionRecu remise;
  // Receipt settings, as stored.
  QString afficherLogo, afficherQrcode, alignerGauche, nePasAfficherReste, nePasAfficherConverti;
  QString mentionFacture, mentionPersonalisee, convertirEnFc, totCa, fideliteClient, meruva;
  double tailleEntete = 13;
  double tailleNormal = 11;

  QString pointsAchat;  // "12,5"
  QString pointsSolde;
  QString libelleOrdre;  // "N° Ord : 3" or empty
  double taux_ = tauxChange::kDefaut;
  QDateTime moment;
  DonneesFacture contexte;
  TotauxFacture totaux;
  // School fee, converted for display when asked.
  double fraisAPayer = 0, fraisPaye = 0, fraisSolde = 0;
  QString suffixeFrais;
  bool fraisConvertis = false;
  QString deviseFrais;
  // Monthly takings.
  QString deviseMois;
  std::optional<double> totalMois;
  // Customer order and patient, converted for display when asked.
  double montant = 0, montantPaye = 0, montantRestant = 0;
  double montantpatient = 0, montanpayepatient = 0, restepayerpatient = 0;
  Rows facturesNonSoldees;
  // The open invoices' figures summed per currency; the three hold the same currencies.
  monnaie::Sommes creditTotal, creditPaye, creditReste;
  QImage logo;

  QString heureImpression() const;  // "yyyy-MM-dd HH:mm:ss"
  bool aDuCredit() const { return !facturesNonSoldees.isEmpty(); }
  bool ecole() const;
};

// Sizes default to 13/11 on the roll and 12/9 on A4.
QCoro::Task<EntreesTicket> rassemblerEntreesRecu(QByteArray logo, double enteteDefaut, double normalDefaut);
