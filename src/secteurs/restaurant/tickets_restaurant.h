#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantList>

#include "core/monnaie.h"
#include "core/types.h"

class Executor;
struct FormatPdf;

enum class SorteTicket { cuisine, boisson, divers };

// The table a ticket or the bill is printed for, as the desk holds it.
struct ContexteTicket {
  QString table;  // iu
  QString nomTable;
  QString serveur;
  bool emporter = false;
  bool enLigne = false;
};

// The firm's lines at the top of a ticket and of the bill, read from the preferences.
struct EnteteTicket {
  QString entreprise;
  QString succursale;
  QString info;
  QString adresse;
  QString telephone;
  QString agent;
  QString date;  // yyyy-MM-dd HH:mm:ss
  QString table;
  QString serveur;
  QString mention;
  bool emporter = false;
  QString devise;  // the firm's currency: "FC" when "non" or empty
  double taux = 0;
  bool convertir = false;  // convertir_enfc "oui"

  static EnteteTicket depuisPreferences(const ContexteTicket& c);
};

// One printed row, with the desk lines it stands for and the units it prints of each.
struct RangeeTicket {
  QString produit;
  double qte = 0;
  double pv = 0;
  double total = 0;
  QString devise;
  QVariantList ids;
  QList<double> unites;
};

struct ContenuTicket {
  SorteTicket sorte = SorteTicket::cuisine;
  EnteteTicket entete;
  QList<RangeeTicket> rangees;
  monnaie::Sommes remises, tvas;
};

// One line of the bill.
struct LigneAddition {
  QString produit;
  double qte = 0;
  double pv = 0;
  double remise = 0;
  double tva = 0;
  QString devise;  // as the line holds it
  bool aTotal = false;
  double total = 0;
  bool aTotPv = false;
  double totPv = 0;
};

struct IssueTicket {
  bool imprime = false;
  QString erreur;  // the marking failed after a print
  QString vide;    // nothing to print: why, and which category feeds the ticket
};

// The kitchen, bar and miscellaneous tickets of a table's units not yet sent, and the table's bill:
// pages of 81 x 114 mm with 10-point margins through the receipt usage. No widgets.
namespace ticketsRestaurant {
FormatPdf format();
QString titre(SorteTicket s);
QString categorie(SorteTicket s);
// Which lines feed the ticket, as the desk tells it.
QString origine(SorteTicket s);

ContenuTicket lireLocal(Executor& db, SorteTicket s, const EnteteTicket& entete, const QString& idm,
                        const QString& idSuc, const QString& table);
QByteArray pdfTicket(const ContenuTicket& c);
// Lowers each printed line's units to send by what it printed; the kitchen and miscellaneous tickets
// mark them printed.
void marquerLocal(Executor& db, const ContenuTicket& c);

Rows lireAdditionLocal(Executor& db, const QString& idm, const QString& idSuc, const QString& table);
QList<LigneAddition> lignesAddition(const Rows& lignes);
QByteArray pdfAddition(const EnteteTicket& entete, const QList<LigneAddition>& lignes);

// The standalone table screen's bill and tickets, laid on the page format the print entry hands in,
// with the text sizes of the local or the online document.
Rows lireAdditionTable(Executor& db, const QString& idm, const QString& idSuc, const QString& table);
QByteArray pdfAdditionTable(const EnteteTicket& entete, const QList<LigneAddition>& lignes,
                            const FormatPdf& format, bool enLigne);
// The units not yet sent of a ticket category, one row per product and price.
ContenuTicket lireTicketTable(Executor& db, const QString& categorie, const EnteteTicket& entete,
                              const QString& idm, const QString& idSuc, const QString& table);
ContenuTicket ticketTableEnLigne(const Rows& lignes, const EnteteTicket& entete);
QByteArray pdfTicketTable(const ContenuTicket& c, const QString& titre, const FormatPdf& format,
                          bool enLigne);
// Lowers each printed line's units to send by what the ticket printed, and marks it printed.
void marquerTicketTable(Executor& db, const ContenuTicket& c);

// The network terminals' tickets: one row per open line of the category still to print (with
// `seulementNon`, only lines marked "no"), each with its id so that only what printed is marked.
ContenuTicket lireTicketTerminal(Executor& db, const QString& categorie, bool seulementNon,
                                 const EnteteTicket& entete, const QString& idm, const QString& idSuc,
                                 const QString& table);
// Marks the ticket's lines printed; nothing else of a line changes.
void marquerTerminal(Executor& db, const ContenuTicket& c);
// The bill's header: the firm's currency as stored ("FC" when absent), a rate that is no number
// read as 2800.
EnteteTicket enteteAdditionTerminal(const ContexteTicket& c);
// The network terminals' bill: every open line, one block of figures per currency as the lines
// hold it, and with several currencies their total converted into the firm's at a real rate.
QByteArray pdfAdditionTerminal(const EnteteTicket& e, const QList<LigneAddition>& lignes,
                               const FormatPdf& format);

QCoro::Task<IssueTicket> imprimerTicket(SorteTicket s, ContexteTicket c);
QCoro::Task<bool> imprimerAddition(ContexteTicket c);
}  // namespace ticketsRestaurant
