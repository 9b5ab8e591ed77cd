// Parts of the database layer live in the subfolders.
