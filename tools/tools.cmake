# The database tool (torvela-db) is added here.
