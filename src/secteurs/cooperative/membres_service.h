#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QStringList>

#include "core/types.h"

// The co-operative's members (table membres_epargne) for the firm and branch of the preferences:
// pages, search, the form's checks and numbering, writes. No widgets; failures reach the caller as
// ErreurMeruva carrying the text the register shows.
class MembresService {
 public:
  static constexpr int kTaillePage = 20;
  static constexpr int kDelaiEnLigneMs = 25000;
  static const QString kEndpointEnLigne;  // /meruva/mob/api_epargne_credit_mobile.php

  struct Page {
    Rows lignes;
    int total = 0;
    int pages = 0;
  };

  // The page (from 1): the server's on an online-only device, else the local table's.
  static QCoro::Task<Page> refreshMembres(int page);
  // The local rows after `pageCourante` pages.
  static Rows loadNextPage(int pageCourante);
  // Live rows whose names, telephone, document number or member number hold the text.
  static Rows searchMembres(const QString& texte);

  static bool memberExists(const QString& nom, const QString& postnom, const QString& prenom);
  static bool iuExists(const QString& iu);
  // "yyMMddHHmmss" of the first second from now no member number of this device starts with,
  // followed by newIu's random tail.
  static QString generateNumericIU();
  // Up to 10 distinct values of `commune` or `ville` of the branch beginning with the text.
  static QStringList suggestions(const QString& colonne, const QString& texte);

  // The form's fields: nom, postnom, prenom, civilite, type_membre, date_naissance, date_entree,
  // telephone, adresse, commune, ville, piece_identite, numero_piece, id_suc (chosen branch, may
  // be empty), image_name (the member's photo on edit, may be absent), photo_choisie (a picked
  // picture, stored on save; a failed copy writes nothing).
  // Validates, refuses a duplicate, numbers and inserts; returns the new member number.
  static QString ajouterMembre(const Row& formulaire);
  static void modifierMembre(qint64 id, const Row& formulaire);
  // Admin only; marks the row deleted and removes its photo file.
  static void supprimerMembre(qint64 id);

  static QString idm(const QString& defaut);
  static QString idSuc(const QString& defaut);
};
