# The firm's exchange rate (the "taux" preference) is read only by core/taux_change.cpp, which holds its
# rules (a typed number, the default when it cannot convert, the documents' own variants): a screen that
# reads it by hand, as a number or as its kept text, takes another fallback or a C-locale reading
# ("2650,5" read as 0). Refused under any spelling of the key: a read of the store or of `preference`
# (texte, valeur, getString, getInt, containsKey, ...) given the key as a literal of any kind ("taux",
# u"taux"_s, QLatin1StringView("taux"), ...), on its line or the next, a name bound to the key, which
# exists only to read it, and a call of a `tauxChange::texte`, the kept text handed out.
#   cmake -DRACINE=<source folder> [-DPERMIS=<allowance list>] -P RegleTaux.cmake
# Fails listing file:line of each read. Allowed reads: cmake/TauxPermis.txt (file|text of its line|why).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RegleCommune.cmake)
regle_exiger_racine(RegleTaux.cmake)
get_filename_component(rt_src "${RACINE}/src" ABSOLUTE)
if(NOT DEFINED PERMIS)
  set(PERMIS "${CMAKE_CURRENT_LIST_DIR}/TauxPermis.txt")
endif()
regle_permis_lire("${PERMIS}" rt_permis)

# The key as a literal, whatever wraps it. A row's column is read by value or champ, not named here.
set(rt_cle "(QStringLiteral|QLatin1StringView|QLatin1String|QStringView|QString::fromLatin1|QString::fromUtf8|QString|QByteArrayLiteral)?[ \t]*\\(?[ \t]*(u8|u|L)?\"taux\"(_s|_L1|_ba)?")
set(rt_lecture "(texte|renseigne|valeur|getString|getStringList|getDouble|getInt|getBool|containsKey|estOui|nombre|entier|pref|lire)[ \t]*\\([ \t]*")
set(rt_motif "${rt_lecture}${rt_cle}")
# A read whose argument goes on the next line.
set(rt_ouvert "${rt_lecture}$")
# const QString kCle = QStringLiteral("taux"); constexpr char kTaux[] = "taux"; static const QLatin1String c("taux");
set(rt_nom_cle "^[ \t]*[A-Za-z_][A-Za-z0-9_: \t&*]*[ \t&*][A-Za-z_][A-Za-z0-9_]*(__)?[ \t]*[=({][ \t]*${rt_cle}[ \t]*[)}]?[ \t]*(~|,|$)")

regle_fichiers("${rt_src}" rt_fichiers EXTENSIONS cpp h SAUF "^core/taux_change\\.cpp$"
               TOUCHANT "\"taux\"|tauxChange::texte[ \t]*\\(")
list(LENGTH rt_fichiers n)
set(rt_fautes "")
foreach(fichier IN LISTS rt_fichiers)
  file(RELATIVE_PATH rel "${rt_src}" "${fichier}")
  regle_lire_lignes("${fichier}" "_" "_" texte lignes)
  list(LENGTH lignes total)
  set(numero 0)
  foreach(ligne IN LISTS lignes)
    math(EXPR numero "${numero} + 1")
    if(ligne MATCHES "^[ \t]*//")
      continue()
    endif()
    string(REGEX REPLACE "//[^\"]*$" "" code "${ligne}")
    if(code MATCHES "${rt_ouvert}" AND numero LESS total)
      list(GET lignes ${numero} suivante)
      string(STRIP "${suivante}" suivante)
      string(APPEND code "${suivante}")
    endif()
    set(faute "")
    if(code MATCHES "tauxChange::texte[ \t]*\\(")
      set(faute "texte gardé du taux de change lu hors de tauxChange")
    elseif(code MATCHES "${rt_motif}")
      set(faute "taux de change lu hors de tauxChange")
    elseif(code MATCHES "${rt_nom_cle}")
      set(faute "clé du taux de change nommée hors de tauxChange")
    endif()
    if(faute)
      regle_permise("${rt_permis}" "src/${rel}" "${ligne}" permis)
      if(NOT permis)
        list(APPEND rt_fautes "src/${rel}:${numero}: ${faute}")
      endif()
    endif()
  endforeach()
endforeach()

regle_permis_perimes("${rt_permis}" rt_fautes)

regle_verdict("${rt_fautes}" "Taux de change lu à la main"
              "Passer par tauxChange (core/taux_change.h) : effectif, preference ou la variante nommée du document."
              "Taux de change lu par tauxChange seul" ${n})
